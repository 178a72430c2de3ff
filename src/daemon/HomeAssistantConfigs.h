#pragma once
// The Home Assistant discovery configs of one device: a switch per output, a
// binary sensor per input, two numbers per PWM channel. Each names the
// device's topics, both availability topics (all must be online) and the
// device block with the bridge as the device it is reached through.

#include "DeviceDescription.h"
#include "TopicScheme.h"

#include <QByteArray>
#include <QList>
#include <QString>

class HomeAssistantConfigs
{
public:
    struct Entry
    {
        QString topic;
        QByteArray payload;
    };

    explicit HomeAssistantConfigs(const TopicScheme &topics) : m_topics(topics) {}

    QList<Entry> forDevice(const DeviceDescription &device) const;
    // The identifier of the bridge in the devices' via_device.
    QString bridgeIdentifier() const;

private:
    const TopicScheme &m_topics;
};
