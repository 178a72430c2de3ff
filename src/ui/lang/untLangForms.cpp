/*
 * Fills the windows with texts in the current language and carries out the switch to the other
 * one. Each Set...Lang function looks up its texts by key through the helper L and writes them
 * straight into the widgets of the form it is given, so those widgets must already exist. The
 * welcome window also gets pictures chosen by LangBool, the flag that SwitchLanguage flips and
 * saves. Open windows are not retexted by the switch; the new language arrives through the restart
 * that ends it.
 */
#include "lang/untLangForms.h"

#include "session/ProgramTexts.h"
#include "shell/frmMain.h"
#include "shell/untApplication.h"
#include "session/ProgramSettings.h"
#include "webup/frmWebUp.h"
#include "windows/KivoVersion.h"
#include "windows/frmAbout.h"
#include "windows/frmLog.h"
#include "windows/frmWelcom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

QString L(const char *key)
{
    return LangText(QString::fromLatin1(key));
}

// Loads Folder/img/Name into the picture control when the file exists and
// can be decoded; otherwise the built-in picture stays.
void LoadLangPicture(TKivoImage *image, const QString &name)
{
    // The picture folder is found through Application, so without it the control is left as it is.
    if (!Application)
        return;
    const QString path = QDir(Application->Folder()).filePath(QStringLiteral("img/") + name);
    // A missing file is accepted silently; only a file that exists but fails to decode is logged
    // below.
    if (!QFileInfo::exists(path))
        return;
    QImage picture(path, "PNG");
    if (picture.isNull()) {
        qWarning("Picture %s could not be read; the built-in one stays", qPrintable(path));
        return;
    }
    image->setPicture(QPixmap::fromImage(picture));
}

} // namespace

QString ProgramTitle()
{
    return L("lang_Wel_Title") + QStringLiteral(" V") + FileVersionText();
}

void SetWelcomLang(Tfrm_Welcom &f)
{
    // Without a language list this is false, so the _en pictures are chosen.
    const bool chinese = LangList && LangList->LangBool;
    const QString suffix = chinese ? QStringLiteral("_cn.png") : QStringLiteral("_en.png");
    // With LangBool set this looks for img/Welcom_cn.png, otherwise for img/Welcom_en.png.
    LoadLangPicture(f.img_Welcom, QStringLiteral("Welcom") + suffix);
    // The name must match the file on disk as spelled here, StratHere included; a mismatch just
    // leaves the built-in picture, with no warning.
    LoadLangPicture(f.img_StartHere, QStringLiteral("StratHere1") + suffix);
    LoadLangPicture(f.img_StartHere_Click, QStringLiteral("StratHere2") + suffix);

    f.setWindowTitle(ProgramTitle());
    f.S1->setText(L("lang_Menu_Start"));
    f.English1->setText(L("lang_Menu_lang"));
    f.lbl_Before->setText(L("lang_Wel_Related"));
    f.lbl_Litle1->setText(L("lang_Wel_Litle1"));
    f.lbl_Litle1Info->setText(L("lang_Wel_Litle1Info"));
    f.lbl_Litle2->setText(L("lang_Wel_Litle2"));
    f.lbl_Litle2Info->setText(L("lang_Wel_Litle2Info"));
    f.lbl_Litle3->setText(L("lang_Wel_Litle3"));
    f.lbl_Litle3Info->setText(L("lang_Wel_Litle3Info"));
    f.chk_ShowAgain->setText(L("lang_Wel_ShowAgain"));
    // Called last so that it works on the new texts; a caption added to this function belongs
    // above it.
    f.FitTexts();
}

void SetMainLang(Tfrm_Main &f)
{
    f.setWindowTitle(ProgramTitle());
    f.N3->setTitle(L("lang_Menu_Device"));
    f.N7->setText(L("lang_Menu_ShowWelcom"));
    f.N4->setText(L("lang_Menu_UpgradeWeb"));
    f.N6->setText(L("lang_Menu_Exit"));
    f.English1->setText(L("lang_Menu_lang"));
    f.N2->setText(L("lang_Menu_About"));
    f.btn_Search->setText(L("lang_Btn_SearchDev"));
    f.btn_AddDev->setText(L("lang_Btn_AddDev"));
    f.lbl_Edt_Info->setText(L("lang_Lbl_IOTCtrlTitle"));
    f.lbl_Basic->setText(L("lang_Lbl_BasicConfig"));
    f.lbl_BasicInfo->setText(L("lang_Lbl_BasicConfigInfo"));
    f.btn_ShowBasic->setText(L("lang_Btn_DisBasicConfig"));
    f.btn_SetBasic->setText(L("lang_Btn_BasicConfig"));
    f.btn_UDP_Save->setText(L("lang_Btn_SaveAndRestart"));
    f.btn_WebUp->setText(L("lang_Btn_UpWeb"));
    f.lbledt_UPNP->SetLabelText(L("lang_Lbl_UPNPPort"));
    f.lbledt_Http->SetLabelText(L("lang_Lbl_HTTPPort"));
    f.lbledt_DevID->SetLabelText(L("lang_Lbl_DevID"));
    f.lbledt_DevType->SetLabelText(L("lang_Lbl_DevIDType"));
    f.lbledt_User->SetLabelText(L("lang_Lbl_UserName"));
    f.lbledt_PSD->SetLabelText(L("lang_Lbl_Password"));
    f.lbledt_DevName->SetLabelText(L("lang_Lbl_DevName"));
    f.lbledt_MAC->SetLabelText(L("lang_Lbl_MAC"));
    f.lbl_IPType->setText(L("lang_Lbl_IPType"));
    // setItemText changes existing entries only, so the box must already hold both: DHCP at 0,
    // static IP at 1.
    f.cbb_IPType->setItemText(0, L("lang_cbb_DHCP"));
    f.cbb_IPType->setItemText(1, L("lang_cbb_StaticIP"));
    // Selects DHCP whatever was chosen before, so running this function again later would drop a
    // static IP selection.
    f.cbb_IPType->setCurrentIndex(0);
    f.lbledt_StaticIP->SetLabelText(L("lang_Lbl_StaticIP"));
    f.lbledt_Gateway->SetLabelText(L("lang_Lbl_Gateway"));
    f.lbledt_Mask->SetLabelText(L("lang_Lbl_SubnetMask"));
    f.FitTexts();
}

void SetWebUpLang(Tfrm_WebUp &f)
{
    f.setWindowTitle(L("lang_UpWeb_Title"));
    f.lbledt_IP->SetLabelText(L("lang_UpWeb_RemoteIP"));
    f.lbledt_Path->SetLabelText(L("lang_UpWeb_SelectPath"));
    f.btn_Up->setText(L("lang_UpWeb_Upgrade"));
}

void SetLogLang(Tfrm_Log &f)
{
    f.setWindowTitle(L("lang_Log_Title"));
    f.btn_Yes->setText(L("lang_Log_Yes"));
    f.btn_No->setText(L("lang_Log_Cancel"));
}

void SetAboutLang(Tfrm_About &f)
{
    f.setWindowTitle(L("lang_About_Title"));
    f.lbl_SoftName->setText(L("lang_About_SoftName"));
    f.lbl_About_version->setText(L("lang_About_Version"));
    f.lbl_Aboutl_Description->setText(L("lang_About_Description"));
    f.lbl_About_Contact->setText(L("lang_About_Contact"));
    f.lbl_About_Website->setText(L("lang_About_Website"));
    f.lbl_About_Tel->setText(L("lang_About_Tel"));
    f.lbl_About_Email->setText(L("lang_About_Email"));
    f.btn_About_Yes->setText(L("lang_About_OK"));
    f.FitTexts();
}

bool SwitchLanguage()
{
    if (!LangList || !Application)
        return false;
    // Flipped before saving because SaveLanguage takes no argument. If saving fails, the second
    // flip restores the flag: true becomes false, then true again.
    LangList->LangBool = !LangList->LangBool;
    if (!SaveLanguage()) {
        LangList->LangBool = !LangList->LangBool;
        return false;
    }
    // Nothing the user added may be lost on this way out.
    if (frm_Main && !frm_Main->SaveDevList())
        qWarning("The device list could not be written to %s", SettingsFileName);
    // From here on a failed write is only logged: the language is already stored, so the restart
    // goes ahead and the result is still true.
    if (!CloseSettings())
        qWarning("GPIOPort could not be written to %s", SettingsFileName);
    // Must stay last, after the device list and the settings have been written.
    Application->TerminateAndRestart();
    return true;
}
