#pragma once
// What the updater makes of a manifest: whether there is a newer version, and which alert tells the
// user so, with which buttons. Pure functions of their arguments, any thread; the platform layer does
// the fetching, the dialogs and the installing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// Notes longer than this many characters (user-perceived characters, not bytes) are cut.
inline constexpr std::size_t updateNotesLimit = 400;

// The texts of the updater's alerts.
namespace UpdateTexts {
inline constexpr const char* title = "更新";
inline constexpr const char* manifestUnreachable = "检查更新失败：无法读取版本信息";
inline constexpr const char* manifestUnreadable = "无法解析更新信息";
inline constexpr const char* newerPrefix = "发现新版本 ";
inline constexpr const char* currentPrefix = "当前版本 ";
inline constexpr const char* currentSuffix = "。";
inline constexpr const char* upToDate = "已是最新版本";
inline constexpr const char* download = "下载并安装";
inline constexpr const char* openPage = "打开产品页";
inline constexpr const char* later = "稍后";
inline constexpr const char* downloadingPrefix = "正在下载 ";
inline constexpr const char* downloadingSuffix = "…";
inline constexpr const char* downloadingInfo = "下载完成后会替换应用程序并重新打开。";
inline constexpr const char* background = "后台进行";
inline constexpr const char* noWorkDirectory = "无法创建临时目录：";
inline constexpr const char* downloadFailed = "下载失败：";
inline constexpr const char* downloadTooLarge = "更新包超过了大小上限";
inline constexpr const char* downloadTooSlow = "下载太慢，已停止";
inline constexpr const char* downloadTimedOut = "下载超时";
inline constexpr const char* newCopyDidNotStart = "新版本没有启动，已换回原来的版本。";
inline constexpr const char* newCopyDidNotStartNoRestore = "新版本没有启动，也无法换回原来的版本：";
inline constexpr const char* downloadHttpPrefix = "下载失败（HTTP ";
inline constexpr const char* downloadHttpSuffix = "）";
inline constexpr const char* installFailed = "安装更新失败：";
inline constexpr const char* unpackFailed = "解压失败";
inline constexpr const char* bundleMissing = "压缩包里没有找到 Veyra.app";
inline constexpr const char* ok = "好";
} // namespace UpdateTexts

// One modal alert: a message, an informative text and its buttons, first button first. The button
// pressed is answered as 1000 for the first, 1001 for the second, 1002 for the third.
struct UpdateAlert {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
};
inline constexpr int firstButtonResponse = 1000;

enum class UpdateAction { download, openPage, later };

// The verdict on one manifest body.
struct LatestDecision {
    enum class Kind { unreadable, upToDate, newer };
    Kind kind = Kind::unreadable;
    std::string latest; // normalized
    std::string current; // normalized
    std::string notes; // trimmed, not cut
    std::optional<std::string> download; // a valid URL, and only when this copy can install it
    std::string page; // the manifest's page when valid, else the default page
    std::optional<std::string> signature; // the release signature (version and digest)
    bool olderSignatureOnly = false; // only a signature of the archive's bytes, which installs nothing
};

namespace UpdateDecision {

// Judges a manifest body against the running version (absent: "0"). `canInstall` says whether this copy
// replaces itself (a bundle built with update keys); otherwise no download is offered.
LatestDecision judge(std::string_view body, const std::optional<std::string>& runningVersion,
    const std::string& defaultPage, bool canInstall);

// The alert for a verdict; absent when nothing is to be shown (a silent check that found nothing newer
// or an unreadable manifest). A newer version is always shown.
std::optional<UpdateAlert> alertFor(const LatestDecision& decision, bool interactive);

// What the button answered by the newer-version alert asks for.
UpdateAction actionFor(const LatestDecision& decision, int response);

// The notes as shown: cut to their first `updateNotesLimit` characters and "…" when longer.
std::string notesExcerpt(std::string_view notes);

// Whether the text is an absolute URL: a scheme ("http", "https" and the like), "://", a host, and no
// white space or control characters.
bool isValidUrl(std::string_view text);

// A valid URL whose scheme is "http" or "https" (any case): the manifest is outside input, and what it
// names is downloaded or opened in the browser, never handed to whatever program claims another scheme.
bool isWebUrl(std::string_view text);

// Whether an archive may be downloaded from there: "https", or plain "http" only from this machine
// (127.0.0.0/8, [::1], "localhost"). Over plain http anyone on the path could hand over any archive;
// the signature would refuse a foreign one, but not the wasted download, and a test server is local.
bool isSecureDownloadUrl(std::string_view text);

// The alert of the download step, the alert of a failure ("更新" with the text given).
UpdateAlert downloadingAlert(const std::string& version);
UpdateAlert failureAlert(std::string informative);

} // namespace UpdateDecision
} // namespace veyra
