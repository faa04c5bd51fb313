#pragma once
// What the launcher's hint line says when the user's changes cannot be saved: the fact and the reason,
// in the words of the UI. Pure; any thread.

#include <string>

namespace veyra::SaveFailureText {

inline constexpr const char* hintStart = "无法保存更改：";

// The reason for an errno value: the common ones of a failing disk in Chinese, any other as the
// system's own text.
std::string reason(int error);

// hintStart and the reason: "无法保存更改：磁盘已满".
std::string hint(int error);

} // namespace veyra::SaveFailureText
