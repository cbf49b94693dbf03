// The sheet categories as the service's resource tree and the Open and New dialogs name them; the
// print pipeline, the bound book and the view choose by these names.
#pragma once

inline constexpr wchar_t kCategoryLesson[] = L"课文";
inline constexpr wchar_t kCategoryPoem[] = L"唐诗";
inline constexpr wchar_t kCategoryCharTable[] = L"生字表";
inline constexpr wchar_t kCategoryCustomTable[] = L"自定义生字表";
inline constexpr wchar_t kCategoryIdioms[] = L"成语填空";
inline constexpr wchar_t kCategorySchulte[] = L"舒尔特表";
inline constexpr wchar_t kCategoryDrill[] = L"算术练习题";
inline constexpr wchar_t kCategoryExerciseBook[] = L"作业本";
inline constexpr wchar_t kCategoryText[] = L"文本";
inline constexpr wchar_t kCategoryDrawing[] = L"简笔画";
inline constexpr wchar_t kCategoryPicture[] = L"jpg";
inline constexpr wchar_t kCategoryCardSet[] = L"题卡集";
inline constexpr wchar_t kCategoryCard[] = L"题卡";
inline constexpr wchar_t kCategoryBook[] = L"book";
// Not a sheet: what the view shows before a resource is open.
inline constexpr wchar_t kCategoryHome[] = L"首页";
