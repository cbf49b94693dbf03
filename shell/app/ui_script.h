// A scripted user for end-to-end runs: when KVR_UI_SCRIPT names a file, its lines drive the
// program's windows by object name, one step at a time, each waiting (bounded) for its target:
//   wait NAME [TEXT] | set NAME TEXT | select NAME ROW | click NAME [BUTTON TEXT] | close NAME |
//   key NAME KEY | hover NAME X Y | raise NAME | shot NAME FILE.png | changes NAME
// NAME is an object name, or "title:" followed by a window's caption; KEY a key name ("Esc").
// wait with a TEXT waits until the target shows that text (a text view, label, edit, or the page of
// a docked pane). select picks a list row, a tab or a combo box item by its text. hover moves the
// mouse to X Y of the widget (of its viewport for a scrolling view); on the page view it waits until
// the view follows the mouse (its page has loaded). raise brings a docked pane that shares its place
// with others to the front. changes waits until the widget looks different from when the step began
// (an animation runs).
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
