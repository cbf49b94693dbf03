// The download window's preview pane: a miniature of what is being fetched (a glyph in a 米字格
// cell, a picture, a stick drawing in two halves, a card metafile, an idiom text, an exercise book
// template), drawn into an off-screen surface and copied when painted. The sheet renderers plug
// their miniature drawings in with SetPreviewDrawer; kinds without one get a plain frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "platform/gdi/font.h"
#include "platform/gdi/qpainter_dc.h"

class ZtResLib;

// Draws the miniature of an item into the rectangle; false when it drew nothing.
using PreviewDrawer = std::function<bool(kvr::DeviceContext& dc, const kvr::RECT& rect,
                                         const std::wstring& text, const unsigned char* data, int size)>;
// Installs the drawing of a kind: 3 (picture, the text the file name), 4 (stick drawing, called once
// per half with the file name: into the left area with size 1 for the upper half, into the right
// area with size 0 for the lower), 7 (idiom text), 10 to 17 (exercise-book templates). Returns the
// previous one.
PreviewDrawer SetPreviewDrawer(int kind, PreviewDrawer drawer);

class ZtKVRPreview : public QWidget {
  public:
    // library: where fixed and fetched pictures are read from (the program's when null).
    ZtKVRPreview(const QRect& geometry, QWidget* parent, ZtResLib* library = nullptr);
    ~ZtKVRPreview() override;

    void ShowItem(const std::wstring& text, const unsigned char* data, int kind, int size);
    int Kind() const { return kind_; }
    bool FirstDraw() const { return firstDraw_; }
    const QImage& Surface() const;

    kvr::RECT LeftArea() const { return left_; }
    kvr::RECT MainArea() const { return main_; }
    kvr::RECT RightArea() const { return right_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Background(int kind);
    void DrawCell(const kvr::RECT& cell);
    bool DrawPicture(const std::wstring& name, const kvr::RECT& rect, int half);
    void DrawMiniature(const std::wstring& text, const unsigned char* data, int kind, int size);

    ZtResLib* library_;
    bool firstDraw_ = true;
    int kind_ = 0;
    kvr::RECT client_, frame_, left_, main_, right_;
    std::unique_ptr<kvr::MemoryDC> dc_;
    std::unique_ptr<kvr::Font> charFont_;
};
