/*
 * Holds the wording of the command-line tool's own messages, in Chinese and English, in one
 * compile-time table and serves them by key through a LanguageList. The constructor fills that
 * list with the program's default texts and then with the table. load() lays a folder's lang.txt
 * over it and settles the language from the settings file, and text() reads whatever is then in
 * force. The placeholders are still in the strings that text() returns, so a row and the call that
 * uses it have to agree on their number and meaning.
 */
#include "CtlTexts.h"

#include "lang/DefaultTexts.h"
#include "settings/ProgramIni.h"

#include <QDir>
#include <QFile>

namespace {

// One message in both languages. The members are plain pointers to string literals, so the
// constexpr table needs no set-up at program start and owns nothing; QStrings are made only when
// the constructor hands the rows to the list.
struct CtlTextRow
{
    // Matched against the literal a caller passes to text(), and decoded as Latin-1 here and
    // there, so it has to stay plain ASCII. The compiler can't check these strings: a key renamed
    // here must be renamed at its callers too.
    const char *key;
    // Decoded as UTF-8 by the constructor, so the compiler has to store this file's literals as
    // UTF-8 or the Chinese would come out garbled.
    const char *cn;
    const char *en;
};

// %1, %2 ... are filled in by the caller.
constexpr CtlTextRow CtlRows[] = {
    {"lang_Cli_BadDevice", "“%1”既不是MAC地址（如 D8:B0:4C:00:00:01）也不是IPv4地址。",
     "\"%1\" is neither a MAC address (such as D8:B0:4C:00:00:01) nor an IPv4 address."},
    {"lang_Cli_NotFound", "%1 在 %2 毫秒内没有应答：请检查MAC或地址、网线，或用 --interface 选择网卡。",
     "No device answered as %1 within %2 ms: check the MAC or address and the cable, or choose the network card with --interface."},
    {"lang_Cli_PortsInUse", "无法打开UDP端口1901和48899（%1）：请关闭Tarvex窗口或占用端口的其他程序。",
     "Cannot open the UDP ports 1901 and 48899 (%1): close the Tarvex window or the other program that uses them."},
    {"lang_Cli_SendFailed", "无法发送（%1）：请检查网络连接。", "Cannot send (%1): check the network connection."},
    {"lang_Cli_PasswordRejected", "设备拒绝了用户名或密码：请用 --user 以及 TARVEX_PASSWORD 或 --password-file 提供正确的登录信息。",
     "The device refused the user name or password: give the right ones with --user and TARVEX_PASSWORD or --password-file."},
    {"lang_Cli_OtherError", "设备报告错误，未做任何更改。", "The device reported an error and changed nothing."},
    {"lang_Cli_CheckError", "设备报告校验错误（%1）：请重试。", "The device reported a checksum error (%1): try again."},
    {"lang_Cli_TimedOut", "设备在 %1 毫秒内没有应答：请检查设备是否通电并可达。",
     "The device did not answer within %1 ms: check that it is on and reachable."},
    {"lang_Cli_ConnectFailed", "无法连接 %1 端口 %2：请检查地址以及设备是否通电。",
     "Cannot connect to %1 port %2: check the address and that the device is on."},
    {"lang_Cli_LinkLost", "与 %1 的连接已断开：请检查网线后重试。", "The connection to %1 was lost: check the cable and try again."},
    {"lang_Cli_IoFailed", "设备无法执行该请求。", "The device could not carry out the request."},
    {"lang_Cli_IoBusy", "设备忙：请稍后再试。", "The device is busy: try again in a moment."},
    {"lang_Cli_CountsRefused", "设备报告的通道数超出范围（输入 %1，输出 %2，PWM %3）。",
     "The device reported channel counts out of range (inputs %1, outputs %2, PWM %3)."},
    {"lang_Cli_NoSuchOutput", "输出 %1 不存在：设备有 %2 路输出。", "Output %1 does not exist: the device has %2 outputs."},
    {"lang_Cli_NoSuchPwm", "PWM通道 %1 不存在：设备有 %2 路PWM。", "PWM channel %1 does not exist: the device has %2 PWM channels."},
    {"lang_Cli_PasswordArgument", "密码不能作为参数值给出：请设置环境变量 TARVEX_PASSWORD 或使用 --password-file 文件。",
     "A password is never taken as an argument value: set TARVEX_PASSWORD or use --password-file FILE."},
    {"lang_Cli_NewPasswordArgument", "新密码不能作为参数值给出：请写 password（不带=），并设置 TARVEX_NEW_PASSWORD 或使用 --new-password-file 文件。",
     "A new password is never taken as an argument value: write password (without =) and set TARVEX_NEW_PASSWORD or use --new-password-file FILE."},
    {"lang_Cli_FileUnreadable", "无法读取 %1：%2", "Cannot read %1: %2"},
    {"lang_Cli_FileUnwritable", "无法写入 %1：%2", "Cannot write %1: %2"},
    {"lang_Cli_UnknownField", "未知的字段“%1”：可用 name、dhcp、ip、gateway、mask、http-port、upnp-port、id、id-type、user、password。",
     "Unknown field \"%1\": use name, dhcp, ip, gateway, mask, http-port, upnp-port, id, id-type, user or password."},
    {"lang_Cli_BadValue", "字段 %1 的值“%2”无效：%3", "The value \"%2\" of %1 is not valid: %3"},
    {"lang_Cli_Written", "基础设置已写入 %1。", "Basic settings written to %1."},
    {"lang_Cli_Saved", "%1 已保存设置并重启。", "%1 saved its settings and restarts."},
    {"lang_Cli_Restarting", "%1 正在重启。", "%1 restarts."},
    {"lang_Cli_NothingFound", "没有找到设备。", "No device found."},
    {"lang_Cli_Found", "找到 %1 台设备。", "%1 device(s) found."},
    {"lang_Cli_LoginOk", "已登录", "logged in"},
    {"lang_Cli_LoginRefused", "密码错误", "password refused"},
    {"lang_Cli_Module", "其他模块", "other module"},
    {"lang_Cli_ImageWritten", "网页镜像 %1 字节，%2 个文件，已写入 %3。", "Web image of %1 bytes, %2 file(s), written to %3."},
    {"lang_Cli_ImageTooLarge", "网页镜像为 %1 字节，超过设备的 %2 字节：请删减文件夹中的文件。",
     "The web image would be %1 bytes, more than the device's %2 bytes: remove files from the folder."},
    {"lang_Cli_NotAnImage", "%1 不是有效的网页镜像：%2", "%1 is not a valid web image: %2"},
    {"lang_Cli_UploadDone", "网页已上传到 %1（%2 字节）。", "Web pages uploaded to %1 (%2 bytes)."},
    {"lang_Cli_UploadFailed", "上传到 %1 失败：%2 / %3 字节已确认。", "The upload to %1 failed: %2 of %3 bytes confirmed."},
    {"lang_Cli_UploadTimedOut", "上传时设备在 %1 毫秒内没有应答：%2 / %3 字节已确认。",
     "The device did not answer within %1 ms during the upload: %2 of %3 bytes confirmed."},
    {"lang_Cli_PlanInvalid", "计划文件 %1 无效：%2", "The plan %1 is not valid: %2"},
    {"lang_Cli_PlanDone", "%1 台设备完成，%2 台失败。", "%1 device(s) done, %2 failed."},
    {"lang_Cli_NoInterface", "没有名为 %1 的可用网卡：可用的有 %2。", "There is no network card %1 that is up: those up are %2."},
    {"lang_Cli_ListExported", "已将 %1 台设备写入 %2。", "%1 device(s) written to %2."},
    {"lang_Cli_ListInvalid", "%1 不是有效的设备列表，未做任何更改：%2", "%1 is not a valid device list; nothing was changed: %2"},
    {"lang_Cli_ListImported", "新增 %1 台，更新 %2 台，跳过 %3 台。", "%1 added, %2 updated, %3 skipped."},
    {"lang_Cli_ListFull", "其中 %1 台因设备列表已满（最多 %2 台）而跳过。", "%1 of them skipped because the list is full (at most %2 devices)."},
    {"lang_Cli_ListDryRun", "试运行（--dry-run）：未写入任何文件。", "Dry run (--dry-run): no file was written."},
    {"lang_Cli_ListWritten", "设备列表已写入 %1。", "The device list was written to %1."},
    {"lang_Cli_ListUnchanged", "%1 无需更改。", "%1 needed no change."},
    {"lang_Cli_IniUnwritable", "无法写入 %1，该文件保持原样。", "Cannot write %1; the file was left as it was."},
    {"lang_Cli_Interrupted", "已停止。", "Stopped."},
    {"lang_Cli_InputChanged", "输入 %1：%2", "input %1: %2"},
    {"lang_Cli_On", "开", "on"},
    {"lang_Cli_Off", "关", "off"},
    {"lang_Cli_TrafficLogUnopened", "无法打开通信记录文件 %1（%2）：请用 --traffic-log 指定另一个文件。",
     "Cannot open the traffic log %1 (%2): name another file with --traffic-log FILE."},
    // After a search: an address several devices answer from (%1 the
    // address, %2 the devices as "name (MAC)"), a device whose address is
    // outside the subnets of its network card, and the count.
    {"lang_Cli_AddrConflict", "地址冲突 %1：%2", "Address conflict at %1: %2"},
    {"lang_Cli_AddrOffSubnet", "%1 的地址 %2：本机没有路由时无法访问", "%1 at %2: not reachable from this PC without a route"},
    {"lang_Cli_AddrConflicts", "发现 %1 处地址冲突。", "%1 address conflict(s) found."},
};

} // namespace

// Leaves the object ready for text() without any file having been read, so errors that occur
// before load() can already be worded.
CtlTexts::CtlTexts()
{
    // The program's own rows go into the same list as the tool's, so one lookup serves both.
    // UploadCommand relies on this: it asks for lang_Hint_UpWebNoHost, which is not in the table
    // above.
    addDefaultTexts(m_list);
    for (const CtlTextRow &row : CtlRows)
        m_list.addDefault(QString::fromLatin1(row.key), QString::fromUtf8(row.cn), QString::fromUtf8(row.en));
    // Set explicitly, so that the starting language does not hang on the list's own initial state.
    m_list.setChinese(false);
}

// Settles the language anew on each call, so a setChinese() that is meant to override the settings
// file has to come after it.
void CtlTexts::load(const QString &folder)
{
    const QDir dir(folder);
    m_list.initReadOnly(dir.filePath(QString::fromLatin1(LangFileName)));
    const QString ini = dir.filePath(QString::fromLatin1(SettingsFileName));
    // Going back to English first gives every path below a defined result: if the file or its
    // entry is missing, the choice of an earlier load() or setChinese(true) does not linger.
    m_list.setChinese(false);
    if (QFile::exists(ini)) {
        const IniText text = IniFile(ini).load();
        // Looks at the raw entry before the parsed settings, because readSystemSettings() returns
        // some language even when the entry is absent or empty. Only an entry with a value may
        // move the tool away from English.
        if (!text.readString(QStringLiteral("System"), QStringLiteral("Language"), QString()).isEmpty())
            m_list.setChinese(readSystemSettings(text).language);
    }
}

// Uses the language in force at the moment of the call; strings returned earlier do not change
// when the language is switched afterwards.
QString CtlTexts::text(const char *key) const
{
    // trimmed() strips both ends, not just the leading blank, so a caller that joins messages has
    // to supply its own separators.
    return m_list.textOfKey(QString::fromLatin1(key)).trimmed();
}
