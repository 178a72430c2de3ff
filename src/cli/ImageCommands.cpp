/*
 * Builds web images from folders and sends them to a device. ImageCommand packs a folder, checks
 * the result and writes it to a file, all within start(). UploadCommand loads its image first,
 * then lets DeviceCommand resolve the device, and run() hands the bytes to the engine's WebUpload.
 * From there the command is driven by events, and onEvent() turns the closing one into the
 * command's result.
 */
#include "ImageCommands.h"

#include "CtlContext.h"
#include "DeviceEngine.h"
#include "RecordView.h"
#include "protocol/uploadframes.h"
#include "webimage/WebImage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

namespace {

// Words a failed build. The size limit has its own text because that one names both the actual and
// the permitted size.
CommandResult imageFailure(const WebImageResult &r, const CtlTexts &texts)
{
    if (r.status == WebImageStatus::OverSize)
        return CommandResult::failure(
            ExitCode::LocalError, texts.text("lang_Cli_ImageTooLarge").arg(r.webImageSize).arg(WebImageMaxSize));
    return CommandResult::failure(ExitCode::LocalError, webImageFailureText(r, texts.chinese()).trimmed());
}

QJsonArray entriesJson(const WebImageCheck &check)
{
    QJsonArray files;
    for (const WebImageEntry &e : check.entries)
        files.append(QJsonObject{{QStringLiteral("name"), e.name}, {QStringLiteral("size"), qint64(e.dataSize)}});
    return files;
}

} // namespace

// Accepts a folder, which is packed on the spot, or a finished image file, which is checked
// instead. On success the failure member keeps its initial value, so callers test failure.ok()
// before they use the bytes.
LoadedImage loadWebImage(const QString &path, const CtlTexts &texts)
{
    LoadedImage loaded;
    if (QFileInfo(path).isDir()) {
        const WebImageResult r = makeWebImage(path);
        if (!r.ok()) {
            loaded.failure = imageFailure(r, texts);
            return loaded;
        }
        loaded.bytes = r.webImage;
        loaded.files = int(r.files.size());
        return loaded;
    }
    QFile file(path);
    // One byte past the limit is enough to tell the file is too large.
    if (!file.open(QIODevice::ReadOnly)) {
        // Both arguments go into one arg() call, so a path that itself contains "%2" is not filled
        // in a second time.
        loaded.failure = CommandResult::failure(ExitCode::LocalError,
                                                texts.text("lang_Cli_FileUnreadable").arg(path, file.errorString()));
        return loaded;
    }
    const QByteArray bytes = file.read(WebImageMaxSize + 1);
    const WebImageCheck check = checkWebImage(bytes);
    if (!check.ok) {
        loaded.failure =
            CommandResult::failure(ExitCode::LocalError, texts.text("lang_Cli_NotAnImage").arg(path, check.error));
        return loaded;
    }
    loaded.bytes = bytes;
    loaded.files = int(check.entries.size());
    return loaded;
}

// --- image -------------------------------------------------------------------

ImageCommand::ImageCommand(CtlContext &context, const QString &folder, const QString &output, QObject *parent)
    : Command(context, parent), m_folder(folder), m_output(output)
{
}

void ImageCommand::start()
{
    const WebImageResult r = makeWebImage(m_folder);
    if (!r.ok()) {
        finish(imageFailure(r, context().texts()));
        return;
    }
    // Reads the fresh image back with the same check that upload applies to image files, and
    // compares the number of entries with the number of files packed. The entries found here also
    // supply the listing below.
    const WebImageCheck check = checkWebImage(r.webImage);
    if (!check.ok || check.entries.size() != r.files.size()) {
        fail(ExitCode::LocalError, text("lang_Cli_NotAnImage").arg(m_folder, check.error));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which is
    // reached only after a complete write. On failure an earlier file of that name keeps its
    // content.
    QSaveFile out(m_output);
    if (!out.open(QIODevice::WriteOnly) || out.write(r.webImage) != r.webImage.size() || !out.commit()) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnwritable").arg(m_output, out.errorString()));
        return;
    }
    CommandResult result;
    result.json.insert(QStringLiteral("image"), m_output);
    result.json.insert(QStringLiteral("size"), r.webImageSize);
    result.json.insert(QStringLiteral("max_size"), WebImageMaxSize);
    result.json.insert(QStringLiteral("files"), entriesJson(check));
    // The size is right-aligned to eight columns, so 512 gets five leading blanks and the names
    // line up.
    for (const WebImageEntry &e : check.entries)
        result.lines << QStringLiteral("%1 %2").arg(e.dataSize, 8).arg(printableText(e.name));
    result.lines << text("lang_Cli_ImageWritten").arg(r.webImageSize).arg(check.entries.size()).arg(m_output);
    finish(result);
}

// --- upload ------------------------------------------------------------------

UploadCommand::UploadCommand(CtlContext &context, const DeviceTarget &target, const QString &path, QObject *parent)
    : DeviceCommand(context, target, parent), m_path(path)
{
}

void UploadCommand::start()
{
    // A folder that cannot become an image fails before any search.
    m_image = loadWebImage(m_path, context().texts());
    if (!m_image.failure.ok()) {
        finish(m_image.failure);
        return;
    }
    // The base class takes over from here and calls run() once the device is known.
    DeviceCommand::start();
}

void UploadCommand::run(const DeviceFinder::Found &device)
{
    m_address = device.address;
    WebUpload &upload = context().engine().upload();
    // Connected before start(), so events that are reported during that call are not missed.
    connect(&upload, &WebUpload::reported, this, &UploadCommand::onEvent);
    // Zero is held back, so progress appears only once something has been confirmed as a
    // percentage.
    connect(&upload, &WebUpload::progressChanged, this, [this](int percent) {
        if (percent > 0)
            emit progress(percent);
    });
    // A refused start is passed through the same handler as the reported events, so the command
    // still finishes with a result.
    if (!upload.start(m_address, m_image.bytes))
        onEvent(WebUpload::Event::NoHost);
}

// The first two events are only steps on the way and leave the command running; each of the others
// finishes it. The exit code tells the cases apart: NotFound for a device that can't be connected
// to or stops answering, DeviceError for a transfer that broke off or was refused.
void UploadCommand::onEvent(WebUpload::Event event)
{
    const WebUpload &upload = context().engine().upload();
    // Fills address, confirmed bytes and total size, in that order. The timeout text has the
    // waiting time as its %1 and is therefore put together separately.
    const auto failed = [&](ExitCode code, const char *key) {
        fail(code, text(key).arg(m_address).arg(upload.confirmedBytes()).arg(upload.imageSize()));
    };
    switch (event) {
    case WebUpload::Event::Connecting:
    case WebUpload::Event::Connected:
        return;
    case WebUpload::Event::Completed: {
        // Sent here so that the display reaches 100 whatever the last percentage reported was.
        emit progress(100);
        CommandResult result;
        result.json.insert(QStringLiteral("device"), m_address);
        result.json.insert(QStringLiteral("size"), upload.imageSize());
        result.json.insert(QStringLiteral("files"), m_image.files);
        result.lines << text("lang_Cli_UploadDone").arg(m_address).arg(upload.imageSize());
        finish(result);
        return;
    }
    case WebUpload::Event::ConnectFailed:
        fail(ExitCode::NotFound, text("lang_Cli_ConnectFailed").arg(m_address).arg(WebUpPort));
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
