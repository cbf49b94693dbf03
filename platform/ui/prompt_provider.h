// Message boxes and prompts go through one provider: the real one shows Qt dialogs, tests install
// a scripted one. The Show functions may be called on any thread; the provider runs on the GUI
// thread (see msg_bridge.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's name, the caption of its message boxes.
inline constexpr wchar_t kProgramName[] = L"Qorv凯瓦隆软件";

// Message-box styles and answers keep the values the program's callers compare with.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest {
    std::wstring text;
    std::wstring caption;
    unsigned type = MB_OK;
};

// The answer a message box gives when it is closed without a choice (close box, Esc, or nobody
// there to answer it): IDOK for MB_OK, IDNO for MB_YESNO, else IDCANCEL.
int MessageBoxClosedAnswer(unsigned type);

struct PromptButton {
    int id = 0;  // the prompt's result when this button is pressed
    std::wstring text;
    bool isDefault = false;  // pressed by Enter
};

// A small modal dialog: a caption, a text and buttons.
struct PromptRequest {
    int dialogId = 0;  // names the dialog for scripts and logs
    std::wstring caption;
    std::wstring text;
    std::vector<PromptButton> buttons;
    int closedResult = IDCANCEL;  // close box, Esc, or nobody there to answer
    // Polled while the prompt is open (every pollMs); when it returns true the prompt ends with
    // autoCloseResult. Called on the thread that shows the prompt.
    std::function<bool()> autoClose;
    int autoCloseResult = IDCANCEL;
    int pollMs = 200;
};

class PromptProvider {
  public:
    virtual ~PromptProvider() = default;
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    virtual int ShowPrompt(const PromptRequest& request) = 0;
};

// Installs the provider for the whole process and returns the previous one. The default is the
// Qt provider.
std::shared_ptr<PromptProvider> SetPromptProvider(std::shared_ptr<PromptProvider> provider);

// The caption of every message box whose caller names none: the application's name, set once at
// start. Empty until then.
void SetMessageBoxCaption(const std::wstring& caption);

// From any thread: runs the provider on the GUI thread while the caller waits. When no GUI thread
// can serve the request, the closed answer is returned.
int KvrMessageBox(const std::wstring& text, const std::wstring& caption = L"", unsigned type = MB_OK);
int KvrPrompt(const PromptRequest& request);
