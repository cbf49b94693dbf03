// The bare Qt program the start-up figure compares with: it shows an empty dialog and reports
// its first paint the way KelVaRon's login dialog does.
#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

class EmptyDialog : public QDialog {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        if (painted_) return;
        painted_ = true;
        std::fputs("first-paint\n", stderr);
        std::fflush(stderr);
        QTimer::singleShot(0, this, &QDialog::reject);
    }

  private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmptyDialog dialog;
    dialog.resize(315, 190);
    return dialog.exec() == QDialog::Rejected ? 0 : 1;
}
