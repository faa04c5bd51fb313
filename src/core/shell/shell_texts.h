#pragma once
// The texts of the resident app's own windows: the welcome, the login-item alerts, the help dialogs
// and the drag-into-Applications alert. Quoted exactly wherever they are shown or tested.

namespace veyra::ShellTexts {

inline constexpr const char* hotkeyName = "Ctrl+Alt+空格";
inline constexpr const char* trayToolTip = "Veyra（Ctrl+Alt+空格）";

inline constexpr const char* welcomeMessage = "Veyra 已就绪";
inline constexpr const char* welcomeText
    = "托盘图标：左键打开。右键里，「显示」改外观和任务栏，「系统」改开机启动与更新，「帮助」里可以反馈。\n"
      "快捷键：Ctrl+Alt+空格\n"
      "两指轻滑翻页，也可点底部圆点跳页。\n"
      "长按图标可整理；可固定常用应用到「最近使用」。\n"
      "安装或删除应用后列表会自动刷新。";
inline constexpr const char* welcomeEnableLogin = "开启开机启动";
inline constexpr const char* welcomeLater = "先用用看";

inline constexpr const char* loginEnableFailed = "无法开启开机启动";
inline constexpr const char* loginDisableFailed = "无法关闭开机启动";
inline constexpr const char* loginFailedText = "也可以在桌面的「自动启动」设置里手动添加 Veyra。";
// Before loginFailedText, after the file or the program they are about.
inline constexpr const char* loginTakenText = " 已被其他程序使用。";
inline constexpr const char* loginNoProgramText = " 不存在或不能运行。";

inline constexpr const char* dragMessage = "先拖到“应用程序”";
inline constexpr const char* dragText
    = "把 Veyra 移到主文件夹里的“Applications”文件夹（~/Applications，没有就新建一个），再从那里打开。";
inline constexpr const char* ok = "好";

inline constexpr const char* restoreFailed = "无法恢复上一次的排列";
inline constexpr const char* restoreMissingText = "还没有保存过上一次的排列。";
inline constexpr const char* restoreGoneText
    = "这份排列已不在保存的排列之中，当前的排列没有改动。请重新打开菜单选择。";
inline constexpr const char* restoreUnreadableText = "保存的上一次排列无法读取，当前的排列没有改动。文件：";

inline constexpr const char* feedbackTitle = "反馈问题";
inline constexpr const char* copyEmail = "复制邮箱";
inline constexpr const char* qqTitle = "QQ 群";
inline constexpr const char* qqNumberPrefix = "群号 ";
inline constexpr const char* qqText = "用手机 QQ 扫码，或在 QQ 里搜索这个群号。";
inline constexpr const char* copyNumber = "复制群号";
inline constexpr const char* close = "关闭";

} // namespace veyra::ShellTexts
