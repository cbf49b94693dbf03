// The resource library: the program's local store of service answers and shipped character data,
// a set of named resources in one folder that load their indexes at construction and write them
// back at exit and after an update description was applied.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "service/reslib/res_index.h"
#include "service/reslib/res_resource.h"

class ZtResLib {
  public:
    virtual ~ZtResLib();
    ZtResLib(const ZtResLib&) = delete;
    ZtResLib& operator=(const ZtResLib&) = delete;

    // An unknown resource name gives false or null and changes nothing.
    bool PutText(const std::wstring& name, const std::wstring& key, const std::wstring& text);
    bool PutData(const std::wstring& name, const std::wstring& key, const unsigned char* bytes,
                 size_t length);
    bool GetText(const std::wstring& name, const std::wstring& key, std::wstring& text);
    std::unique_ptr<unsigned char[]> GetData(const std::wstring& name, const std::wstring& key,
                                             size_t& length);
    bool IsOutOfDate(const std::wstring& name, const std::wstring& key);

    // Applies the server's "updateDescription" list (delete, mark out of date, move entries); true
    // when the text parsed and every item named a resource of the library, which is then saved.
    bool ApplyUpdateDescription(const std::wstring& description);

    // Writes every index (through a temporary file of its own renamed over the old one, after the
    // data files it points into are on the disk) and every out-of-date list; a resource with
    // nothing to write ends with no index file. An index found damaged by LoadAll is first kept as
    // "<name>.kvr.damaged" (replacing an older one). Closed resources are left as they are.
    void SaveAll();
    void LoadAll();
    // Saves every resource a last time and closes it: once the program has let go of its folder,
    // a call that ends late or the end of the process writes nothing more there or in the settings.
    void Close();

    // The library folder, ending in "/".
    std::wstring GetRootDir() const { return m_rootDir; }
    ZtResource* FindResource(const std::wstring& name) const;

  protected:
    // Creates the folder when it is missing.
    explicit ZtResLib(const std::wstring& rootDir);

    // Fills the kind map (resource name -> ResourceKind).
    virtual void RegisterResources() = 0;
    void CreateResources();
    std::unique_ptr<ZtResource> MakeResource(int kind, const std::wstring& name);
    void DeleteResources();

    std::map<std::wstring, int, Utf16Less> m_kinds;

  private:
    // Every resource not closed yet, each under its lock; `closing` closes it after its save.
    void SaveResources(bool closing);
    // With the resource's lock held.
    void SaveResource(const std::wstring& name, ZtResource& res);

    std::wstring m_rootDir;
    std::map<std::wstring, std::unique_ptr<ZtResource>, Utf16Less> m_resources;
    // Resources whose index file LoadAll found damaged and SaveAll has not set aside yet.
    std::set<std::wstring, Utf16Less> m_damagedIndexes;
};

// The program's library with its seven resources: "pic" (pictures), "mh" and "lk" (coordinate
// texts), "hzbh" and "hzpy" (shipped stroke kinds and pinyin), "catagery" and "content".
class KVRResLib : public ZtResLib {
  public:
    // On GetResLibDir(), the program folder's "KVRResLib/".
    KVRResLib();
    // On any folder (tests, tools).
    explicit KVRResLib(const std::wstring& rootDir);
    ~KVRResLib() override;

  protected:
    void RegisterResources() override;
};

// The program's one library (g_resLib), made on first use so that it never depends on the order in
// which globals of other files are built.
KVRResLib& GlobalResLib();
