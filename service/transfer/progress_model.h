// The model and layout of the download window's block progress control: a tree of progress groups
// read from progress description texts, each a bar of weighted segments whose child groups fill
// them, the bar rows shown, and the speed and time panel. Worker threads add groups while the
// window's thread sets values and draws, so every member function takes the model's own lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

// "%d时%d分%d秒", "%d分%d秒" or "%d秒"; empty for a negative count.
std::wstring DurationText(long long seconds);

class ProgressModel {
  public:
    static constexpr int kSideMargin = 10;
    static constexpr int kTitleHeight = 20;
    static constexpr int kBarHeight = 12;
    static constexpr int kRowGap = 10;

    ProgressModel(int rowCount, bool singleBar);

    // Computes every rectangle from the control's client rectangle; call before adding groups.
    void Layout(const kvr::RECT& client);

    // Adds the groups of a description text; a group id already known keeps its first group.
    void AddGroups(const std::wstring& description);
    int NextGroupId() const;
    int GetGroupLevel(int groupId) const;
    int RootGroupId() const;
    // The group that holds the group's parent segment; -1 for a root or an unknown group.
    int ParentGroupId(int groupId) const;
    bool HasGroup(int groupId) const;

    // The text (when not empty) becomes the title of the group's parent when that is not the tree's
    // root, else of the group; then the segment gets the fraction, which fills its ancestors.
    void SetItemProgress(int groupId, int segId, const std::wstring& text, double fraction);
    void SetRowGroup(size_t row, int groupId);
    std::vector<int> RowGroups() const;
    // 0 for an unknown group.
    double GroupPercent(int groupId) const;

    struct SpeedTexts {
        std::wstring speed;
        std::wstring elapsed;
        std::wstring remaining;
    };
    SpeedTexts UpdateSpeed(int kilobytes);

    // The cancel text stops the bar updates.
    void StopUpdating();
    bool Updating() const;

    // What a painter needs of one bar.
    struct SegmentView {
        int left = 0;
        int right = 0;
        int fill = 0;
    };
    struct BarView {
        int groupId = -1;
        kvr::RECT bar;
        kvr::RECT title;
        std::wstring comment;
        double percent = 0.0;
        std::vector<SegmentView> segments;
    };
    // The root group in single-bar mode, else the group of every row.
    std::vector<BarView> BarsToDraw() const;
    BarView Bar(int groupId) const;

    kvr::RECT Frame() const { return frame_; }
    kvr::RECT SpeedRect() const { return speedRect_; }
    kvr::RECT TimeRect() const { return timeRect_; }
    kvr::RECT RowRect(int row) const;
    int RowCount() const { return rowCount_; }
    bool SingleBar() const { return singleBar_; }

  private:
    struct Segment {
        int left = 0;
        int right = 0;
        int fill = 0;
        double weight = 0.0;
        int childGroup = -1;
    };
    struct Group {
        int parentGroup = -1;  // with parentSeg: the segment this group fills
        int parentSeg = -1;
        kvr::RECT bar;
        kvr::RECT title;
        std::wstring comment;
        std::vector<int> segmentOrder;
        std::map<int, Segment> segments;
    };
    void AddGroup(const std::wstring& item);
    void SetSegmentValue(int groupId, int segId, double value, int depth);
    double PercentLocked(int groupId) const;
    BarView BarLocked(int groupId) const;
    int RootLocked() const;

    mutable std::mutex lock_;
    const int rowCount_;
    const bool singleBar_;
    bool updating_ = true;
    kvr::RECT frame_;
    kvr::RECT speedRect_;
    kvr::RECT timeRect_;
    int rowsTop_ = 0;
    std::vector<int> rowGroups_;
    std::map<int, int> levels_;
    std::map<int, Group> groups_;
    int speedTicks_ = 0;
    long long kilobytes_ = 0;
};
