/*
 * Reads progress description texts into a tree of groups and moves fills up that tree. Each group
 * is a bar row cut into weighted segments. AddGroups parses a text and lays each group out on the
 * row of its level, and a group names the parent group and segment it fills. SetItemProgress fills
 * a segment; SetSegmentValue then passes the group's weighted completion to the parent segment, up
 * to the root. Painters read copies through Bar and BarsToDraw, and UpdateSpeed turns each call's
 * kilobytes and group 0's percent into the speed and time texts. Every public member takes lock_,
 * and AddGroup and the Locked helpers expect it held.
 */
#include "service/transfer/progress_model.h"

#include <algorithm>
#include <charconv>

#include "platform/text/desc_text.h"

using kvr::RECT;

namespace {

// Ratios are written by our own writers in the C locale; parse them the same way whatever the
// user's locale is.
bool ParseRatio(const std::wstring& text, double& out) {
    // Blanks are dropped and any non-ASCII character fails the parse, so only a plain ASCII number
    // reaches from_chars.
    std::string narrow;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t') continue;
        if (c > 0x7F) return false;
        narrow += static_cast<char>(c);
    }
    // An empty ratio reads as 0, which gives its segment no width.
    if (narrow.empty()) {
        out = 0.0;
        return true;
    }
    // from_chars ignores the locale and the whole text must be used, so "0,5" stops at the comma,
    // fails, and its segment gets ratio 0.
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), out);
    return result.ec == std::errc() && result.ptr == narrow.data() + narrow.size();
}

// A key that is missing or not a number reads as 0, the same as an explicit 0.
int IntOr0(const DescMap& map, const wchar_t* key) {
    int value = 0;
    return DescGetInt(map, key, value) ? value : 0;
}

RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// Deeper nesting than this is not a transaction we build; it also stops a cycle of parents.
constexpr int kMaxDepth = 32;

}  // namespace

// 3725 seconds gives "1时2分5秒", 125 gives "2分5秒" and 59 gives "59秒".
std::wstring DurationText(long long s) {
    if (s < 0) return L"";
    if (s >= 3600)
        return std::to_wstring(s / 3600) + L"时" + std::to_wstring(s % 3600 / 60) + L"分" +
               std::to_wstring(s % 60) + L"秒";
    if (s >= 60) return std::to_wstring(s / 60) + L"分" + std::to_wstring(s % 60) + L"秒";
    return std::to_wstring(s) + L"秒";
}

// The model has at least one row, so clamping a level into 0..rowCount_-1 has a valid range. The
// layout starts from a 502 by 107 client until the window calls Layout.
ProgressModel::ProgressModel(int rowCount, bool singleBar)
    : rowCount_(std::max(1, rowCount)), singleBar_(singleBar) {
    Layout(MakeRect(0, 0, 502, 107));
}

void ProgressModel::Layout(const RECT& client) {
    std::lock_guard<std::mutex> hold(lock_);
    frame_ = client;
    // The speed text sits 25 to 40 pixels below the top, from 280 pixels in, and the time text
    // sits in the bottom 20 pixels. Bar rows start 5 pixels below the speed text.
    speedRect_ = MakeRect(client.left + 280, client.top + 25, client.right - 10, client.top + 40);
    timeRect_ = MakeRect(client.left + 10, client.bottom - 20, client.right - 10, client.bottom - 5);
    rowsTop_ = speedRect_.bottom + 5;
}

RECT ProgressModel::RowRect(int row) const {
    // Rows are 32 pixels tall and start 42 apart, which leaves a 10-pixel gap. With the default
    // client, row 1 spans 87 to 119 down and 10 to 492 across.
    const int top = rowsTop_ + 42 * row;
    return MakeRect(frame_.left + kSideMargin, top, frame_.right - kSideMargin, top + 32);
}

void ProgressModel::AddGroups(const std::wstring& description) {
    // Parsing runs before the lock is taken; only the group inserts hold it.
    auto map = ParseDescText(description);
    if (!map) return;
    std::vector<std::wstring> items;
    if (!DescGetStringList(*map, L"progress", items)) return;
    std::lock_guard<std::mutex> hold(lock_);
    for (std::wstring& item : items) {
        // Each list item is one parenthesised group. Its outer brackets are cut off before it is
        // parsed, and an item too short to have them is skipped.
        if (item.size() < 2) continue;
        AddGroup(item.substr(1, item.size() - 2));
    }
}

void ProgressModel::AddGroup(const std::wstring& item) {
    auto map = ParseDescText(item);
    if (!map) return;
    const int level = IntOr0(*map, L"level");
    const int id = IntOr0(*map, L"id");
    const int parentPgId = IntOr0(*map, L"parentPgID");
    const int parentSegId = IntOr0(*map, L"parentSegID");
    // A known id keeps its first group, so adding the same group twice changes nothing.
    if (groups_.count(id)) return;

    Group group;
    // The level picks the row, clamped so deeper levels share the last row. The top kTitleHeight
    // pixels of the row hold the title, 5 pixels wider on each side, and the rest holds the bar.
    const RECT row = RowRect(std::clamp(level, 0, rowCount_ - 1));
    group.bar = MakeRect(row.left, row.top + kTitleHeight, row.right, row.bottom);
    group.title = MakeRect(row.left - 5, row.top, row.right + 5, row.top + kTitleHeight);
    DescGetString(*map, L"comment", group.comment);

    std::wstring seg;
    DescGetString(*map, L"seg", seg);
    if (auto segMap = ParseDescText(seg)) {
        std::vector<int> ids;
        std::vector<std::wstring> ratioTexts;
        DescGetIntList(*segMap, L"id", ids);
        DescGetStringList(*segMap, L"ratio", ratioTexts);
        // Segments tile the bar inside a 2-pixel border. Each is as wide as its ratio of the inner
        // width, and the last reaches the right edge. For a default row (inner 12 to 490), ratios
        // 0.5 and 0.5 give 12 to 251 and 251 to 490.
        const int innerLeft = group.bar.left + 2, innerRight = group.bar.right - 2;
        const int innerWidth = innerRight - innerLeft;
        int x = innerLeft;
        for (size_t i = 0; i < ids.size(); ++i) {
            // A ratio missing from the list counts as 0.
            double ratio = 0.0;
            if (i >= ratioTexts.size() || !ParseRatio(ratioTexts[i], ratio)) ratio = 0.0;
            ratio = std::clamp(ratio, 0.0, 1.0);
            Segment s;
            s.left = x;
            s.right = i + 1 == ids.size() ? innerRight : std::min(innerRight, x + int(innerWidth * ratio));
            // A segment starts empty. Its weight is its ratio, which is used when this group fills
            // its parent's segment.
            s.fill = s.left;
            s.weight = ratio;
            x = s.right;
            // A repeated segment id keeps its first segment but still uses up its width.
            if (group.segments.emplace(ids[i], s).second) group.segmentOrder.push_back(ids[i]);
        }
    }
    // The link is made only when the parent group and its segment are already known. Otherwise the
    // group has no parent and its fills stop at its own bar.
    auto parent = groups_.find(parentPgId);
    if (parent != groups_.end()) {
        auto segment = parent->second.segments.find(parentSegId);
        if (segment != parent->second.segments.end()) {
            segment->second.childGroup = id;
            group.parentGroup = parentPgId;
            group.parentSeg = parentSegId;
        }
    }
    groups_.emplace(id, std::move(group));
    // The raw level is kept rather than the clamped row, so GetGroupLevel and RootLocked see the
    // level the text gave.
    levels_[id] = level;
}

int ProgressModel::NextGroupId() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Returns the count of groups, which is the next unused id while ids are given as 0, 1, 2 and
    // so on.
    return static_cast<int>(groups_.size());
}

int ProgressModel::GetGroupLevel(int groupId) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = levels_.find(groupId);
    return found == levels_.end() ? -1 : found->second;
}

int ProgressModel::RootLocked() const {
    // The map is ordered, so the smallest id at level 0 is the root; -1 when no group is at level
    // 0.
    for (const auto& [id, level] : levels_)
        if (level == 0) return id;
    return -1;
}

int ProgressModel::RootGroupId() const {
    std::lock_guard<std::mutex> hold(lock_);
    return RootLocked();
}

int ProgressModel::ParentGroupId(int groupId) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = groups_.find(groupId);
    return found == groups_.end() ? -1 : found->second.parentGroup;
}

bool ProgressModel::HasGroup(int groupId) const {
    std::lock_guard<std::mutex> hold(lock_);
    return groups_.count(groupId) != 0;
}

void ProgressModel::SetItemProgress(int groupId, int segId, const std::wstring& text, double fraction) {
    std::lock_guard<std::mutex> hold(lock_);
    auto group = groups_.find(groupId);
    if (group == groups_.end()) return;
    if (!text.empty()) {
        // The text goes to the parent when the parent itself has a parent; when the parent is a
        // root, or there is none, the group keeps it. The parent is always in groups_ because
        // links are made only to existing groups.
        const int parent = group->second.parentGroup;
        auto titled = group;
        if (parent != -1 && groups_.at(parent).parentGroup != -1) titled = groups_.find(parent);
        titled->second.comment = text;
    }
    SetSegmentValue(groupId, segId, fraction, 0);
}

void ProgressModel::SetSegmentValue(int groupId, int segId, double value, int depth) {
    // The depth limit ends the walk after kMaxDepth steps even if parent links form a cycle.
    if (depth > kMaxDepth) return;
    auto group = groups_.find(groupId);
    if (group == groups_.end()) return;
    auto segment = group->second.segments.find(segId);
    if (segment == group->second.segments.end()) return;
    value = std::clamp(value, 0.0, 1.0);
    Segment& s = segment->second;
    // The fill is truncated to whole pixels: 0.4 of a 239-pixel segment fills 95.
    s.fill = s.left + static_cast<int>(value * (s.right - s.left));
    const Group& g = group->second;
    if (g.parentGroup == -1) return;
    // The parent segment gets this segment's exact value times its weight, plus each other
    // segment's fill fraction times its weight. With weights 0.5 and 0.5, the other segment full
    // and this one at 0.4, the parent gets 0.7. Zero-width segments add nothing.
    double whole = value * s.weight;
    for (const auto& [otherId, other] : g.segments) {
        if (otherId == segId || other.right == other.left) continue;
        whole += other.weight * (other.fill - other.left) / double(other.right - other.left);
    }
    SetSegmentValue(g.parentGroup, g.parentSeg, whole, depth + 1);
}

void ProgressModel::SetRowGroup(size_t row, int groupId) {
    std::lock_guard<std::mutex> hold(lock_);
    // A row past the end is appended, so it lands at the next free index, not at row.
    if (row < rowGroups_.size())
        rowGroups_[row] = groupId;
    else
        rowGroups_.push_back(groupId);
}

std::vector<int> ProgressModel::RowGroups() const {
    std::lock_guard<std::mutex> hold(lock_);
    return rowGroups_;
}

double ProgressModel::PercentLocked(int groupId) const {
    auto group = groups_.find(groupId);
    if (group == groups_.end()) return 0.0;
    long long filled = 0;
    // The percent is filled pixels over the bar's inner width, which is the bar less its 2-pixel
    // borders: 239 of 478 gives 50.
    for (const auto& [id, s] : group->second.segments) filled += s.fill - s.left;
    const int denominator = group->second.bar.right - group->second.bar.left - 4;
    return denominator == 0 ? 0.0 : double(filled) * 100.0 / denominator;
}

double ProgressModel::GroupPercent(int groupId) const {
    std::lock_guard<std::mutex> hold(lock_);
    return PercentLocked(groupId);
}

ProgressModel::SpeedTexts ProgressModel::UpdateSpeed(int kilobytes) {
    std::lock_guard<std::mutex> hold(lock_);
    // Each call counts as one second. speedTicks_ is the elapsed time, and the average is total
    // kilobytes over calls, rounded down.
    ++speedTicks_;
    kilobytes_ += kilobytes;
    SpeedTexts texts;
    texts.speed =
        std::to_wstring(kilobytes) + L" KB/s(平均:" + std::to_wstring(kilobytes_ / speedTicks_) + L" KB/s)";
    // Group 0 stands for the whole transaction. Below 1 percent both times read "0秒". Otherwise
    // remaining is elapsed scaled to 100 percent, less elapsed: 30 calls at 25 percent give 90
    // seconds, "1分30秒".
    const double p = PercentLocked(0);
    if (p < 1.0) {
        texts.elapsed = texts.remaining = L"0秒";
    } else {
        texts.elapsed = DurationText(speedTicks_);
        texts.remaining = DurationText(static_cast<long long>(speedTicks_ * 100 / p - speedTicks_));
    }
    return texts;
}

void ProgressModel::StopUpdating() {
    std::lock_guard<std::mutex> hold(lock_);
    updating_ = false;
}

bool ProgressModel::Updating() const {
    std::lock_guard<std::mutex> hold(lock_);
    return updating_;
}

ProgressModel::BarView ProgressModel::BarLocked(int groupId) const {
    BarView view;
    auto group = groups_.find(groupId);
    // An unknown group gives an empty view with groupId -1.
    if (group == groups_.end()) return view;
    view.groupId = groupId;
    view.bar = group->second.bar;
    view.title = group->second.title;
    view.comment = group->second.comment;
    view.percent = PercentLocked(groupId);
    // Segments are listed in the order the description gave them, not by id.
    for (int id : group->second.segmentOrder) {
        const Segment& s = group->second.segments.at(id);
        view.segments.push_back({s.left, s.right, s.fill});
    }
    return view;
}

ProgressModel::BarView ProgressModel::Bar(int groupId) const {
    std::lock_guard<std::mutex> hold(lock_);
    return BarLocked(groupId);
}

std::vector<ProgressModel::BarView> ProgressModel::BarsToDraw() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<BarView> bars;
    // Single-bar mode draws only the root. Otherwise each row's group is drawn in row order,
    // skipping rows whose group is not added yet.
    if (singleBar_) {
        const int root = RootLocked();
        if (root != -1) bars.push_back(BarLocked(root));
        return bars;
    }
    for (int id : rowGroups_)
        if (groups_.count(id)) bars.push_back(BarLocked(id));
    return bars;
}
