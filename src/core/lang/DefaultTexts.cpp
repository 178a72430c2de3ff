/*
 * Holds the program's built-in texts as a constant table and copies them into a language list.
 * addDefaultTexts() walks the table from the first row to the last and converts key, Chinese and
 * English text from UTF-8 to QString; nothing is sorted, merged or checked on the way. Order and
 * duplicates therefore reach the list as they stand, and the list's lookup decides what they mean.
 * The table is private to this file and read only, so a text is changed or added in its row here
 * and reaches the rest of the program through the list.
 */
#include "DefaultTexts.h"


namespace {

// One row of plain pointers to string literals, filled by position: key, Chinese, English. The
// members share one type, so reordering them, or swapping two strings in a row, still compiles and
// puts a text under the wrong language. The literals live as long as the program: a row owns
// nothing, and no QString is made until addDefaultTexts() runs. A row written with fewer than
// three strings would have null pointers for the rest, which fromUtf8() turns into null strings.
// The literals must be UTF-8 in the built program too, or the Chinese texts would come out
// garbled.
struct DefaultText
{
    // The key, which need not be unique: lang_Lbl_DevName stands in rows 35 and 43, and lookup by
    // key gives "Unknown device", not "Tarvex"; lang_Lbl_DevID gives "Device ID:" of row 31, not "
    // Dev ID:" of row 45. Moving such a row above its twin changes the text shown. Spellings such
    // as lang_Wel_Litle1 are part of the key, and a corrected one would no longer match the code
    // or a lang.txt that uses the old one. TKivoLangList writes keys to its file unescaped, so a
    // key must hold no "|" or line break and not begin with ";".
    const char *name;
    // The Chinese text, taken exactly as written: spaces at either end, as in "输出资源  ", are part
    // of it and are not trimmed. In the row lang_Menu_lang this column holds "English(&L)" and the
    // English one "中文(&L)", so each names the other language; that is not a mix-up. A line break
    // is written as \r\n; TKivoLangList stores it in its file as "///" and reads it back as a
    // single \n, so a text must not use "///" for anything else. A "|" would end the text early
    // there, since it separates the columns.
    const char *cn;
    // The English text. It needs the same %1, %2 markers as the Chinese one, because a caller
    // passes the same arguments in either language. Their order is free, as QString::arg() fills
    // the lowest number first: lang_Hint_UpgradeLinkLost with 512 and 2048 reads "confirmed 512 of
    // 2048 bytes" in English, while the Chinese names 2048 first. Texts may repeat, but a lookup
    // by text, as in TKivoLangList::AllLangFun(), stops at the first match: "Basic config" stands
    // in rows 25 and 26 and yields the Chinese of row 25, "显示基础设置".
    const char *en;
};

// Row order matters: a new lang.txt lists the rows in this order, and of two
// rows with the same key the first one answers every lookup by key.
const DefaultText DefaultTexts[] = {
    {"lang_Wel_Title", "欢迎使用Tarvex", "Welcom to use Tarvex"}, // 1
    {"lang_Wel_Related", "相关资料...", "Related data ..."}, // 2
    {"lang_Wel_Litle1", "想了解 Tarvex 的其他方案吗？", "Want to see the other Tarvex solutions?"}, // 3
    {"lang_Wel_Litle1Info", "Tarvex 是一款小型以太网 I/O 控制器，\r\n提供继电器输出、数字输入和 PWM 通道。", "Tarvex is a small Ethernet I/O controller\r\nwith relay outputs, digital inputs and PWM channels."}, // 4
    {"lang_Wel_Litle1Link", "https://www.tarvex.example/products/", "https://www.tarvex.example/products/"}, // 5
    {"lang_Wel_Litle2", "Tarvex 可以用在哪些项目中？", "In which projects can Tarvex be used?"}, // 6
    {"lang_Wel_Litle2Info", "智能家居、消防、农业、温湿度记录、\r\n工业控制、门禁和远程控制。", "Home automation, fire protection, agriculture, temperature and humidity logging,\r\nindustrial control, access control and remote control."}, // 7
    {"lang_Wel_Litle2Link", "https://www.tarvex.example/faq/", "https://www.tarvex.example/faq/"}, // 8
    {"lang_Wel_Litle3", "如何将 Tarvex 与虚拟串口软件配合使用？", "How to use Tarvex with virtual serial port software?"}, // 9
    {"lang_Wel_Litle3Info", "虚拟串口软件在电脑上创建一个串口，\r\n并通过网络把它的数据转发给设备。", "Virtual serial port software creates a serial port on the PC\r\nand passes its data over the network to the device."}, // 10
    {"lang_Wel_Litle3Link", "https://www.tarvex.example/virtual-serial-port/", "https://www.tarvex.example/virtual-serial-port/"}, // 11
    {"lang_Wel_ShowAgain", " 下次开启不运行本界面", " Do not show this welcom screen again"}, // 12
    {"lang_Menu_Start", "开始(&S)", "Start(&S)"}, // 13
    {"lang_Menu_Device", "设备(&D)", "Device(&D)"}, // 14
    {"lang_Menu_UpgradeWeb", "升级网页(&W)", "Upgrade Website(&W)"}, // 15
    {"lang_Menu_ShowWelcom", "显示欢迎界面(&S)", "Show welcome screen(&S)"}, // 16
    {"lang_Menu_Exit", "退出", "Exit"}, // 17
    {"lang_Menu_lang", "English(&L)", "中文(&L)"}, // 18
    {"lang_Menu_About", "关于(&A)", "About(&A)"}, // 19
    {"lang_Btn_SearchDev", "搜索设备", "Search Device"}, // 20
    {"lang_Btn_AddDev", "添加设备", "Add Device"}, // 21
    {"lang_Lbl_IOTCtrlTitle", "关于 Tarvex 的控制信息", "Information about Tarvex"}, // 22
    {"lang_Lbl_BasicConfig", "设备基础设置", "Device basic config"}, // 23
    {"lang_Lbl_BasicConfigInfo", "更改设备名称、UPNP端口、HTTP端口、MAC地址、IP信息等基础设置。", "Config the device name, UPNP port, HTTP port, MAC address, IP."}, // 24
    {"lang_Btn_DisBasicConfig", "显示基础设置", "Basic config"}, // 25
    {"lang_Btn_BasicConfig", "基础设置", "Basic config"}, // 26
    {"lang_Btn_SaveAndRestart", "储存并重启", "Save and restart"}, // 27
    {"lang_Btn_UpWeb", "网页升级", "Upgrade website"}, // 28
    {"lang_Lbl_UPNPPort", "UPNP端口：", "UPNP Port:"}, // 29
    {"lang_Lbl_HTTPPort", "HTTP服务端口：", "HTTP Port:"}, // 30
    {"lang_Lbl_DevID", "设备ID：", "Device ID:"}, // 31
    {"lang_Lbl_DevIDType", "设备ID类型：", "Device ID Type:"}, // 32
    {"lang_Lbl_UserName", "用户名：", "User Name:"}, // 33
    {"lang_Lbl_Password", "密码：", "Password:"}, // 34
    {"lang_Lbl_DevName", "未知设备", "Unknown device"}, // 35
    {"lang_Lbl_MAC", "MAC地址：", "mac Address:"}, // 36
    {"lang_Lbl_IPType", "IP地址类型：", "IP Type:"}, // 37
    {"lang_cbb_DHCP", "DHCP/动态IP", "DHCP/Auto IP"}, // 38
    {"lang_cbb_StaticIP", "静态IP", "Static IP"}, // 39
    {"lang_Lbl_StaticIP", "静态IP：", "Static IP:"}, // 40
    {"lang_Lbl_Gateway", "网关：", "Gateway:"}, // 41
    {"lang_Lbl_SubnetMask", "子网掩码：", "SubnetMask:"}, // 42
    {"lang_Lbl_DevName", "Tarvex", "Tarvex"}, // 43
    {"lang_Lbl_IOCount", "出/入/PWM：", "Out/In/PWM:"}, // 44
    {"lang_Lbl_DevID", "设备ID：", " Dev ID:"}, // 45
    {"lang_Lbl_DevMAC", "设备MAC：", "Dev MAC:"}, // 46
    {"lang_Lbl_DevIP", "设备IP：", " Dev IP:"}, // 47
    {"lang_Lbl_DevWebsite", "打开网页", "Website"}, // 48
    {"lang_Lbl_DevRefresh", "刷新状态", "Refresh"}, // 49
    {"lang_Lbl_DevRestart", "复位", "Restart"}, // 50
    {"lang_Lbl_DevDevDel", "删除", "Del"}, // 51
    {"lang_Lbl_DevIOCtrlSection", "设备IO控制部分", "Device IO Control section"}, // 52
    {"lang_Lbl_DevIOCtrlSectionInfo", "完成对Tarvex的输入、输出、PWM进行配置和控制。", "Configure and control on the Tarvex the input, output, PWM"}, // 53
    {"lang_Lbl_", "设备IO控制部分", "Device IO Control section"}, // 54
    {"lang_Lbl_DevOutIOCount", "输出资源  ", "Output IO Count  "}, // 55
    {"lang_Lbl_DevInIOCount", "输入资源  ", "Input IO Count  "}, // 56
    {"lang_Lbl_DevPWMIOCount", "PWM资源  ", "PWM Count  "}, // 57
    {"lang_Lbl_DevIOConfig", "IO资源配置", "IO Config"}, // 58
    {"lang_Lbl_DevOutCtrl", "输出资源控制", "Output IO control"}, // 59
    {"lang_Lbl_DevOutAllCtrl", "输出全局控制 ：", "All output:"}, // 60
    {"lang_Lbl_DevOutAllON", "输出全开", "All ON"}, // 61
    {"lang_Lbl_DevOutAllOFF", "输出全关", "All OFF"}, // 62
    {"lang_Lbl_DevOutAllNOT", "输出置反", "All inversion"}, // 63
    {"lang_Lbl_DevInDisplay", "输入资源显示", "Input IO Display"}, // 64
    {"lang_Lbl_DevPWMPercentage", "占空比：", "Percentage:"}, // 65
    {"lang_Btn_DevPWMFrequency", "频率设置", "Config"}, // 66
    {"lang_Lbl_DevPWMFrequency", "频率：", "Frequency:"}, // 67
    {"lang_Lbl_DevPWMCtrl", "PWM资源控制", "PWM IO Control"}, // 68
    {"lang_UpWeb_Title", "升级网页", "Upgrade website"}, // 69
    {"lang_UpWeb_RemoteIP", "目标IP：", "Remote IP:"}, // 70
    {"lang_UpWeb_SelectPath", "选择升级文件路径：", "Select the upgrade file path:"}, // 71
    {"lang_UpWeb_Upgrade", "升级", "Upgrade"}, // 72
    {"lang_Log_Title", "用户登陆", "User login"}, // 73
    {"lang_Log_Yes", "确认", "OK"}, // 74
    {"lang_Log_Cancel", "取消", "Cancel"}, // 75
    {"lang_About_Title", "关于", "About"}, // 76
    {"lang_About_Version", "版本：", "Version:"}, // 77
    {"lang_About_OK", "确 认", "OK"}, // 78
    {"lang_About_SoftName", "名称：物联网核心控制器", "Name:  Tarvex"}, // 79
    {"lang_About_Description", "本软件由 Tarvex 团队提供，用于配置 Tarvex 并远程控制其 I/O 端口，可免费使用。", "Provided by the Tarvex team."}, // 80
    {"lang_About_Contact", "联系我们：", "Contact Us:"}, // 81
    {"lang_About_Website", "https://www.tarvex.example/zh/", "https://www.tarvex.example/en/"}, // 82
    {"lang_About_Tel", "+1-555-0100", "+1-555-0100"}, // 83
    {"lang_About_Email", "support@tarvex.example", "support@tarvex.example"}, // 84
    {"lang_Hint_SoftErr", " 异常数据！", " Error Data!"}, // 85
    {"lang_Hint_DevNum", " 在线设备数：", " On-line Device NUM:"}, // 86
    {"lang_Hint_ACK", " 正确执行。", " ACK."}, // 87
    {"lang_Hint_CheckErr", " 校验错误：", " Check Error:"}, // 88
    {"lang_Hint_ReceiveOther", " 接收未知数据：", " Receive unknown:"}, // 89
    {"lang_Hint_PswdErr", " 用户名密码错误！请重新输入。", " UsrName or Password Error!"}, // 90
    {"lang_Hint_IOTSave", " 设备IO资源配置已保存。", " Save IO ports config."}, // 91
    {"lang_Hint_Searching", " 搜索在线设备...", " Search online Device..."}, // 92
    {"lang_Hint_SearchNoDev", " 局域网内无可用设备。", " No device available in LAN."}, // 93
    {"lang_Hint_SearchOver", " 搜索完毕，读取设备信息。", " Search is complete, read device information."}, // 94
    {"lang_Hint_OverTime", " 接收超时！", " Receive over time."}, // 95
    {"lang_Hint_Sending", " 数据已发送。", " Data has been sent."}, // 96
    {"lang_Hint_BeenRead", " 数据读取完毕。", " Data has been read."}, // 97
    {"lang_Hint_UDPPortInUse", " 1901端口被占用！", " Port In Use!"}, // 98
    {"lang_Hint_IOTBusy", " 系统繁忙！", " Device busy!"}, // 99
    {"lang_Hint_IOTFailed", " 处理失败！", " Failed!"}, // 100
    {"lang_Hint_InputCount", " 输入资源数：", " Input Count:"}, // 101
    {"lang_Hint_OutputCount", " 输出资源数：", " Output Count:"}, // 102
    {"lang_Hint_ReadOutput", " 读取输出资源状态。", " Read Output State."}, // 103
    {"lang_Hint_ReadInput", " 读取输入资源状态。", " Read Input State."}, // 104
    {"lang_Hint_ReadPWM", " 读取PWM状态。", " Read PWM State."}, // 105
    {"lang_Hint_Input", " 输入", " Input"}, // 106
    {"lang_Hint_Output", " 输出", " Output"}, // 107
    {"lang_Hint_PWM", " PWM", " PWM"}, // 108
    {"lang_Hint_ON", " 开启", " ON"}, // 109
    {"lang_Hint_OFF", " 关闭", " OFF"}, // 110
    {"lang_Hint_IOTOutAllON", " 输出全部开启。", " Output all ON."}, // 111
    {"lang_Hint_IOTOutAllOFF", " 输出全部关闭。", " Output all OFF."}, // 112
    {"lang_Hint_IOTOutAllNot", " 输出全部置反。", " Output all inversion."}, // 113
    {"lang_Hint_TCPConnect", "已连接", "Connect"}, // 114
    {"lang_Hint_TCPConnecting", "正在连接...", "Connecting..."}, // 115
    {"lang_Hint_TCPDisConnect", "未连接", "DisConnect"}, // 116
    {"lang_Hint_UsrPSDErr", "密码错误！", "Password!"}, // 117
    {"lang_Hint_SelectPath", "请先网页文件夹选择路径！", "Please select a webpage folder path！"}, // 118
    {"lang_Hint_SearchingFile", "正在搜索文件...", "Searching file..."}, // 119
    {"lang_Hint_Initializing", "正在初始化...", "Initializing..."}, // 120
    {"lang_Hint_CanUpgrade", "处理完毕，可以开始升级...文件大小：", "Finished processing, can begin to upgrade... The file size: "}, // 121
    {"lang_Hint_OverSize", "文件不能大于133,120个字节！", "The file cannot be greater than 133120 bytes!"}, // 122
    {"lang_Hint_UpgradeComplete", " 升级完成。", "Upgrade is complete."}, // 123
    {"lang_Hint_Noinfo", "无信息", "No info"}, // 124
    {"lang_Hint_Remote", "", ""}, // 125
    {"lang_Hint_AddRemote", "添加远程设备", "Add remote device"}, // 126
    {"lang_Hint_InputRemoteIP", "输入远程主机IP或者域名：", "Input remote device ip or domain name:"}, // 127
    {"lang_Hint_BasicEqualPort", " UPNP端口不能与Http端口相同！", " UPNP port and Http port cannot be the same!"}, // 128
    {"lang_Hint_BasicDevIDOver", " 设备ID不能大于655535！", " Device ID cannot be greater than 655535!"}, // 129
    {"lang_Hint_BasicUPNPOver", " UPNP端口不能大于655535！", " UPNP port cannot be greater than 655535!"}, // 130
    {"lang_Hint_BasicHttpOver", " Http端口不能大于655535！", " Http port cannot be greater than 655535!"}, // 131
    {"lang_Hint_IOTInOutOver24", " 输入输出数总和不能大于24！", " The total number of input and output cannot be greater than 24!"}, // 132
    {"lang_Hint_IOTPWMOver2", " PWM数不能大于2！", " The PWM number is not greater than 2!"}, // 133
    {"lang_Hint_MsgDevDelInfo", "确定要删除设备吗？", "Are you sure you want to delete the equipment?"}, // 134
    {"lang_Hint_IOTPWMFrequencyOver", " PWM频率不能大于655535！", " PWM Frequency cannot be greater than 655535!"}, // 135
    {"lang_Hint_NoTargetDev", " 未选择目标！", " No target device！"}, // 136
    // Status of a device that answers a configuration frame with an error code.
    {"lang_Hint_OtherErr", " 其他错误！", " Other Error!"},
    // Status when program.ini cannot be written.
    {"lang_Hint_IniWriteErr", " 设置文件 program.ini 无法写入！", " Cannot write program.ini!"},
    // The web page of a remote device: the typed port or the address is unusable.
    {"lang_Hint_HttpPortErr", " Http端口必须是1到65535之间的整数！", " Http port must be a whole number from 1 to 65535!"},
    {"lang_Hint_AddressErr", " 设备地址无效！", " The device address is not valid!"},
    // The upgrade window was asked to upgrade without a target address.
    {"lang_Hint_UpWebNoHost", "请先输入目标IP！", "Please enter the target IP first!"},
    // A device reported more channels than any configuration allows.
    {"lang_Hint_IOTCountsRefused", " 设备报告了 %1 个输入、%2 个输出和 %3 路PWM，超出允许的配置，面板保持不变！",
     " The device reports %1 inputs, %2 outputs and %3 PWM channels, more than any configuration allows; the panels stay as they are!"},
    // The device list holds no more tiles.
    {"lang_Hint_DevListFull", " 设备列表已满：最多列出 %1 个设备！", " The device list is full: at most %1 devices are listed!"},
    // Entries of program.ini that could not be loaded.
    {"lang_Hint_DevListSkipped", "%1：设备条目 [%2] 已跳过：%3", "%1: the device entry [%2] was skipped: %3"},
    {"lang_Hint_DevListBeyondLimit", "%1 中列有 %2 个设备，只载入前 %3 个。", "%1 lists %2 devices; only the first %3 are loaded."},
    // A change of the settings could not be written.
    {"lang_Hint_IniSaveFailed", "设置无法保存到 %1，该文件保持原样！", "The settings could not be saved to %1; the file was left as it was!"},
    // Why a web page upgrade ended without completing.
    {"lang_Hint_UpgradeFailed", "升级失败：%1", "Upgrade failed: %1"},
    {"lang_Hint_UpgradeNoLink", "无法连接设备。", "the device could not be reached."},
    {"lang_Hint_UpgradeLinkLost", "设备确认 %2 字节中的 %1 字节后连接断开。", "the connection was lost after the device confirmed %1 of %2 bytes."},
    {"lang_Hint_UpgradeNoReply", "设备未及时应答（已确认 %2 字节中的 %1 字节）。", "the device did not answer in time (%1 of %2 bytes confirmed)."},
    // The tile's tooltip: the network interface of this computer the device answered on.
    {"lang_Hint_Interface", "网卡：%1", "Network interface: %1"},
    // A search that could not be sent because no network interface is up.
    {"lang_Hint_NoNetwork", "没有可用的网络，请检查网线和网络设置！", "No network is up: check the cable and the network settings!"},
    // An I/O action with no device connected.
    {"lang_Hint_NotConnected", "未连接设备，请先点击设备！", "No device is connected: click a device first!"},
    // The folder that holds program.ini and lang.txt (status line, about window).
    {"lang_Hint_SettingsFolder", "设置文件夹：%1", "Settings folder: %1"},
    // The device list's filter box and the first entry of a tile's menu.
    {"lang_Hint_DevFilter", "筛选：名称、MAC 或地址", "Filter: name, MAC or address"},
    {"lang_Menu_DevConnect", "连接(&C)", "&Connect"},
    // Spoken after the caption of the button that writes the basic settings:
    // in English its caption is the one of the button that shows them.
    {"lang_Acc_SetBasic", "写入设备", "write to the device"},
    // The device menu's list file entries, their file dialogs and results.
    {"lang_Menu_ExportDevList", "导出设备列表(&E)...", "&Export device list..."},
    {"lang_Menu_ImportDevList", "导入设备列表(&I)...", "&Import device list..."},
    {"lang_Hint_DevListFiles", "设备列表", "Device list"},
    {"lang_Hint_DevListExported", "已将 %1 台设备导出到 %2。", "%1 device(s) exported to %2."},
    {"lang_Hint_DevListExportFailed", "设备列表无法写入 %1：%2", "The device list could not be written to %1: %2"},
    {"lang_Hint_DevListImported", "已导入 %1：新增 %2 台，更新 %3 台，跳过 %4 台。", "Imported %1: %2 added, %3 updated, %4 skipped."},
    {"lang_Hint_DevListImportFull", "其中 %1 台因设备列表已满（最多 %2 台）而跳过。", "%1 of the skipped did not fit: the list holds at most %2 devices."},
    {"lang_Hint_DevListImportFailed", "%1 未导入，设备列表保持不变：%2", "%1 was not imported; the device list is unchanged: %2"},
    // The inputs panel's live watch: its check box and what it does.
    {"lang_Chk_WatchInputs", "监视输入", "Watch inputs"},
    {"lang_Acc_WatchInputs", "每 %1 毫秒读取一次输入", "reads the inputs every %1 ms"},
    // The traffic window's device filter, its Save button and file dialog.
    {"lang_Lbl_TrafficPeer", "设备：", "Device:"},
    {"lang_Hint_TrafficAllPeers", "全部设备", "All devices"},
    {"lang_Btn_TrafficSave", "另存为文本...", "Save as text..."},
    {"lang_Hint_TrafficFiles", "文本文件", "Text files"},
    {"lang_Hint_TrafficSaved", "已将 %1 行保存到 %2。", "%1 line(s) saved to %2."},
    {"lang_Hint_TrafficSaveFailed", "通信记录无法写入 %1：%2", "The traffic could not be written to %1: %2"},
    {"lang_Acc_TrafficLog", "通信记录", "Traffic log"},
    // A tile's marks: another device answers from the same address (%1: the
    // others as "name (MAC)"), or the device's address is outside the
    // subnets of the network card it answered on; and the search's count.
    {"lang_Hint_AddrConflict", "地址冲突：%1 也使用此地址", "Address conflict: %1 also answers from this address"},
    {"lang_Hint_AddrOffSubnet", "本机没有路由时无法访问", "not reachable from this PC without a route"},
    {"lang_Hint_AddrConflicts", "搜索发现 %1 处地址冲突！", "The search found %1 address conflict(s)!"},
    // Basic settings for several selected devices: the menu entry, the
    // dialog and a result per device.
    {"lang_Menu_BatchSettings", "应用设置(&A)...", "&Apply settings..."},
    {"lang_Hint_BatchTitle", "应用设置到 %1 台设备", "Apply settings to %1 device(s)"},
    {"lang_Hint_BatchUnchanged", "留空＝不变", "empty = unchanged"},
    {"lang_Hint_BatchIPUnchanged", "不变", "unchanged"},
    {"lang_Btn_BatchStart", "开始(&S)", "&Start"},
    {"lang_Btn_BatchStop", "停止(&T)", "S&top"},
    {"lang_Btn_BatchClose", "关闭(&C)", "&Close"},
    {"lang_Hint_BatchColName", "设备", "Device"},
    {"lang_Hint_BatchColMAC", "MAC", "MAC"},
    {"lang_Hint_BatchColAddress", "地址", "Address"},
    {"lang_Hint_BatchColResult", "结果", "Result"},
    {"lang_Hint_BatchWaiting", "等待", "waiting"},
    {"lang_Hint_BatchRunning", "正在写入…", "writing..."},
    {"lang_Hint_BatchWritten", "已写入", "written"},
    {"lang_Hint_BatchPassword", "被拒绝：用户名或密码错误", "refused: user name or password wrong"},
    {"lang_Hint_BatchDeviceError", "被拒绝：设备报告错误 %1", "refused: the device reported error %1"},
    {"lang_Hint_BatchCheck", "被拒绝：%1", "refused: %1"},
    {"lang_Hint_BatchBadValue", "数值错误：%1", "bad value: %1"},
    {"lang_Hint_BatchNoAnswer", "无应答", "no answer"},
    {"lang_Hint_BatchSendFailed", "未发送：%1", "not sent: %1"},
    {"lang_Hint_BatchNotController", "跳过：不是局域网内的控制器", "skipped: not a controller on the LAN"},
    {"lang_Hint_BatchCancelled", "已取消", "cancelled"},
    {"lang_Hint_BatchSummary", "完成：%1 台已写入，%2 台未写入。", "Done: %1 written, %2 not written."},
    {"lang_Hint_BatchNothing", "请至少填写一项。", "Fill in at least one field."},
    {"lang_Hint_BatchBadField", "%1 的格式不正确。", "%1 is not in the right form."},
    {"lang_Hint_BatchSearching", "正在搜索，请在搜索结束后再试。", "A search is running: try again when it has ended."},
    {"lang_Acc_BatchResults", "每台设备的结果", "result per device"},
};

} // namespace

// Fills the list in place and reports nothing. It has to run before a new lang.txt is written,
// since that file is made from the rows the list holds then, and it does not look for rows already
// passed: a second call hands over the whole table again. Where file rows are searched before
// built-in ones, as in TKivoLangList, a key added to the table is found even with an older
// lang.txt, but a text changed here stays hidden as long as that file has a row for its key.
void addDefaultTexts(LanguageList &list)
{
    // The loop takes its length from the array, so a new row needs no count kept in step.
    // fromUtf8() gives each string its own storage, so the list does not depend on the table
    // afterwards. The arguments go in the order key, Chinese, English; all three are QString, so
    // the compiler would not notice a swap.
    for (const DefaultText &row : DefaultTexts)
        list.addDefault(QString::fromUtf8(row.name), QString::fromUtf8(row.cn), QString::fromUtf8(row.en));
}
