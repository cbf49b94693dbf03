// The tagged value `object` and the list of values `ArrayList` that every card generator works with:
// numbers travel as objects inside lists and reach the page as the texts made here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelgrum {

class ArrayList;

class object {
  public:
    enum Kind : int32_t { kEmpty = 0, kInt = 1, kInt64 = 2, kString = 3, kDouble = 6, kList = 7 };

    object() = default;
    object(const object& other);
    object& operator=(const object& other);
    object(object&& other) noexcept = default;
    object& operator=(object&& other) noexcept = default;
    ~object();

    static object FromInt(int32_t value);
    static object FromInt64(int64_t value);
    static object FromDouble(double value);
    static object FromString(std::wstring value);
    // Holds its own copy of the list's items.
    static object FromList(const ArrayList& list);

    void AssignInt(int32_t value);
    void AssignString(std::wstring value);

    int32_t Type() const { return m_type; }
    // The nested list of a kind 7 value, null for every other kind.
    const ArrayList* List() const { return list_.get(); }
    ArrayList* List() { return list_.get(); }

    std::wstring ToString() const;
    int32_t ToInt() const;
    double ToDouble() const;
    bool Equals(const object& other) const;

  private:
    int32_t intValue_ = 0;
    int64_t longValue_ = 0;
    double realValue_ = 0.0;
    std::wstring text_;
    std::unique_ptr<ArrayList> list_;
    int32_t m_type = kEmpty;
};

class ArrayList {
  public:
    ArrayList() = default;
    ArrayList(const ArrayList& other) = default;
    ArrayList& operator=(const ArrayList& other) = default;
    virtual ~ArrayList();

    std::unique_ptr<ArrayList> Clone() const;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    object& operator[](int32_t index);
    const object& operator[](int32_t index) const;

    void Add(const object& value);
    void AddString(std::wstring text);
    void Insert(int32_t index, const object& value);
    void InsertString(int32_t index, std::wstring text);
    void Remove(int32_t index, int32_t count);
    void RemoveAt(int32_t index);
    void Clear() { items_.clear(); }
    bool Contains(const object& value) const;
    int32_t IndexOf(const object& value) const;

  private:
    std::vector<object> items_;
};

// Builds nested lists and reads them back through the checked index; leaves nothing behind.
void ArrayListSelfTest();

}  // namespace pelgrum
