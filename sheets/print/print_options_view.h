// The Qt window of an options dialog: lays out the controller's controls, forwards every change to
// it and ends with OK only when the controller accepts "打印".
#pragma once

#include <QDialog>
#include <map>

#include "sheets/print/print_options.h"

class QAbstractButton;
class QWidget;

class PrintOptionsView : public QDialog {
  public:
    explicit PrintOptionsView(OptionsDialog& dialog, QWidget* parent = nullptr);
    // The widget of a control id (tests click and type through it).
    QWidget* ControlWidget(int id) const;
    void done(int result) override;

  private:
    void Pull();
    void RefreshEnabled();

    OptionsDialog& dialog_;
    std::map<int, QWidget*> widgets_;
};
