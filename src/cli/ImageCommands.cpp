#include "ImageCommands.h"

#include "CtlContext.h"
#include "DeviceEngine.h"
#include "RecordView.h"
#include "protocol/uploadframes.h"
#include "webimage/untMakeFileList.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

namespace {

CommandResult imageFailure(const TWebImageResult &r, const CtlTexts &texts)
{
    if (r.Status == TWebImageStatus::OverSize)
        return CommandResult::failure(
            ExitCode::LocalError, texts.text("lang_Cli_ImageTooLarge").arg(r.WebImageSize).arg(WebImageMaxSize));
    return CommandResult::failure(ExitCode::LocalError, WebImageFailureText(r, texts.chinese()).trimmed());
}

QJsonArray entriesJson(const TWebImageCheck &check)
{
    QJsonArray files;
    for (const TWebImageEntry &e : check.Entries)
        files.append(QJsonObject{{QStringLiteral("name"), e.Name}, {QStringLiteral("size"), qint64(e.DataSize)}});
    return files;
}

} // namespace

LoadedImage LoadWebImage(const QString &path, const CtlTexts &texts)
{
    LoadedImage loaded;
    if (QFileInfo(path).isDir()) {
        const TWebImageResult r = MakeWebImage(path);
        if (!r.Ok()) {
            loaded.failure = imageFailure(r, texts);
            return loaded;
        }
        loaded.bytes = r.WebImage;
        loaded.files = int(r.Files.size());
        return loaded;
    }
    QFile file(path);
    // One byte past the limit is enough to tell the file is too large.
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.failure = CommandResult::failure(ExitCode::LocalError,
                                                texts.text("lang_Cli_FileUnreadable").arg(path, file.errorString()));
        return loaded;
    }
    const QByteArray bytes = file.read(WebImageMaxSize + 1);
    const TWebImageCheck check = CheckWebImage(bytes);
    if (!check.Ok) {
        loaded.failure =
            CommandResult::failure(ExitCode::LocalError, texts.text("lang_Cli_NotAnImage").arg(path, check.Error));
        return loaded;
    }
    loaded.bytes = bytes;
    loaded.files = int(check.Entries.size());
    return loaded;
}

// --- image -------------------------------------------------------------------

ImageCommand::ImageCommand(CtlContext &context, const QString &folder, const QString &output, QObject *parent)
    : Command(context, parent), FFolder(folder), FOutput(output)
{
}

void ImageCommand::start()
{
    const TWebImageResult r = MakeWebImage(FFolder);
    if (!r.Ok()) {
        finish(imageFailure(r, context().texts()));
        return;
    }
    const TWebImageCheck check = CheckWebImage(r.WebImage);
    if (!check.Ok || check.Entries.size() != r.Files.size()) {
        fail(ExitCode::LocalError, text("lang_Cli_NotAnImage").arg(FFolder, check.Error));
        return;
    }
    QSaveFile out(FOutput);
    if (!out.open(QIODevice::WriteOnly) || out.write(r.WebImage) != r.WebImage.size() || !out.commit()) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnwritable").arg(FOutput, out.errorString()));
        return;
    }
    CommandResult result;
    result.json.insert(QStringLiteral("image"), FOutput);
    result.json.insert(QStringLiteral("size"), r.WebImageSize);
    result.json.insert(QStringLiteral("max_size"), WebImageMaxSize);
    result.json.insert(QStringLiteral("files"), entriesJson(check));
    for (const TWebImageEntry &e : check.Entries)
        result.lines << QStringLiteral("%1 %2").arg(e.DataSize, 8).arg(PrintableText(e.Name));
    result.lines << text("lang_Cli_ImageWritten").arg(r.WebImageSize).arg(check.Entries.size()).arg(FOutput);
    finish(result);
}

// --- upload ------------------------------------------------------------------

UploadCommand::UploadCommand(CtlContext &context, const DeviceTarget &target, const QString &path, QObject *parent)
    : DeviceCommand(context, target, parent), FPath(path)
{
}

void UploadCommand::start()
{
    // A folder that cannot become an image fails before any search.
    FImage = LoadWebImage(FPath, context().texts());
    if (!FImage.failure.ok()) {
        finish(FImage.failure);
        return;
    }
    DeviceCommand::start();
}

void UploadCommand::run(const DeviceFinder::Found &device)
{
    FAddress = device.address;
    WebUpload &upload = context().engine().upload();
    connect(&upload, &WebUpload::reported, this, &UploadCommand::onEvent);
    connect(&upload, &WebUpload::progressChanged, this, [this](int percent) {
        if (percent > 0)
            emit progress(percent);
    });
    if (!upload.start(FAddress, FImage.bytes))
        onEvent(WebUpload::Event::NoHost);
}

void UploadCommand::onEvent(WebUpload::Event event)
{
    const WebUpload &upload = context().engine().upload();
    const auto failed = [&](ExitCode code, const char *key) {
        fail(code, text(key).arg(FAddress).arg(upload.confirmedBytes()).arg(upload.imageSize()));
    };
    switch (event) {
    case WebUpload::Event::Connecting:
    case WebUpload::Event::Connected:
        return;
    case WebUpload::Event::Completed: {
        emit progress(100);
        CommandResult result;
        result.json.insert(QStringLiteral("device"), FAddress);
        result.json.insert(QStringLiteral("size"), upload.imageSize());
        result.json.insert(QStringLiteral("files"), FImage.files);
        result.lines << text("lang_Cli_UploadDone").arg(FAddress).arg(upload.imageSize());
        finish(result);
        return;
    }
    case WebUpload::Event::ConnectFailed:
        fail(ExitCode::NotFound, text("lang_Cli_ConnectFailed").arg(FAddress).arg(WebUpPort));
        return;
    case WebUpload::Event::LinkLost:
    case WebUpload::Event::Failed:
        failed(ExitCode::DeviceError, "lang_Cli_UploadFailed");
        return;
    case WebUpload::Event::TimedOut:
        fail(ExitCode::NotFound, text("lang_Cli_UploadTimedOut")
                                     .arg(WebUpload::ReplyTimeoutMs)
                                     .arg(upload.confirmedBytes())
                                     .arg(upload.imageSize()));
        return;
    case WebUpload::Event::NoHost:
        fail(ExitCode::Usage, text("lang_Hint_UpWebNoHost"));
        return;
    }
}
