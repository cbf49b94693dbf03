// The real prompt provider: QMessageBox for message boxes, a small QDialog for prompts. It shows
// nothing (and gives the closed answer) off the application's thread or without a QApplication.
#pragma once

#include "platform/ui/prompt_provider.h"

class QtPromptProvider : public PromptProvider {
  public:
    int ShowMessageBox(const MessageBoxRequest& request) override;
    int ShowPrompt(const PromptRequest& request) override;
};
