// A scripted user for end-to-end runs: when KVR_UI_SCRIPT names a file, its lines drive the
// program's windows by object name, one step at a time, each waiting (bounded) for its target:
//   wait NAME | set NAME TEXT | select NAME ROW | click NAME [BUTTON TEXT] | close NAME |
//   key NAME KEY | shot NAME FILE.png | changes NAME
// NAME is an object name, or "title:" followed by a window's caption; KEY a key name ("Esc").
// select picks a list row, a tab or a combo box item by its text. changes waits until the widget
// looks different from when the step began (an animation runs).
// A line "---" ends the steps of this run: the file keeps the rest for the program's next start.
// A step whose target never appears ends the process with exit code 3.
#pragma once

#include <QImage>
#include <QObject>

class QTimer;

class UiScript : public QObject {
  public:
    // Starts when the variable names a readable file; otherwise does nothing.
    static void StartFromEnvironment();

  private:
    explicit UiScript(QStringList steps);
    void Tick();
    bool RunStep(const QString& step);

    QStringList steps_;
    // What a "changes" step compares with; null until the step has looked once.
    QImage before_;
    int next_ = 0;
    int waitedMs_ = 0;
    QTimer* timer_ = nullptr;
};
