// The modal download window's widgets over ZtDownloadWnd: progress control, preview pane, ticker,
// Cancel and details buttons and the painted detail pane. InstallDownloadDialog makes every later
// transaction show it (the program calls it at start-up; without it transactions run headless).
#pragma once

#include <memory>

#include <QDialog>

#include "service/transfer/download_wnd.h"

class QLabel;
class QPushButton;
class ZtKVRPreview;
class ZtProgressCtrl;

void InstallDownloadDialog();

class DownloadDialog : public QDialog, public DownloadView {
  public:
    explicit DownloadDialog(ZtDownloadWnd& window, QWidget* parent = nullptr);
    ~DownloadDialog() override;

    int RunModal() override;
    void EndDialog(int code) override;
    void RedrawProgress() override;
    void ShowPreview(const ProgressItem& item) override;
    void SetCancelEnabled(bool enabled) override;
    void SetDetailsButton(bool visible, bool enabled, bool shown) override;
    void UpdateDetails() override;
    void UpdateTicker(const std::wstring& text) override;
    void UpdateSpeed(const ProgressModel::SpeedTexts& texts) override;

    ZtProgressCtrl* ProgressCtrl() const { return progress_; }
    ZtKVRPreview* Preview() const { return preview_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    int BaseHeight() const;

    ZtDownloadWnd& window_;
    ZtProgressCtrl* progress_ = nullptr;
    ZtKVRPreview* preview_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* details_ = nullptr;
    QLabel* ticker_ = nullptr;
    QRect detailPane_;
    bool ending_ = false;
};
