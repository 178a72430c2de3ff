#pragma once
// The web pages: image builds a folder's web image into a file and checks
// it by reading it back; upload sends a folder (built on the spot) or an
// image file to a device, with progress.

#include "DeviceCommand.h"
#include "WebUpload.h"

#include <QByteArray>

struct WebImageResult;

class ImageCommand : public Command
{
    Q_OBJECT
public:
    ImageCommand(CtlContext &context, const QString &folder, const QString &output, QObject *parent = nullptr);
    void start() override;

private:
    QString m_folder;
    QString m_output;
};

// The image of a folder or an image file; the failure when there is none.
struct LoadedImage
{
    QByteArray bytes;
    int files = 0;
    CommandResult failure; // code Done when loaded
};
LoadedImage loadWebImage(const QString &path, const CtlTexts &texts);

class UploadCommand : public DeviceCommand
{
    Q_OBJECT
public:
    UploadCommand(CtlContext &context, const DeviceTarget &target, const QString &path, QObject *parent = nullptr);
    void start() override;

protected:
    void run(const DeviceFinder::Found &device) override;
    bool addressSuffices() const override { return true; }

private:
    void onEvent(WebUpload::Event event);

    QString m_path;
    LoadedImage m_image;
    QString m_address;
};
