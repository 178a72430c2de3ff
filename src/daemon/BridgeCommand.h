#pragma once
// A command that came in over MQTT for one device, as read from its topic
// and payload.

#include <QString>

struct BridgeCommand
{
    enum class Kind { SwitchOutput, ToggleOutput, AllOutputs, PwmDuty, PwmFrequency };
    enum class All { On, Off, Invert };

    Kind kind = Kind::SwitchOutput;
    QString mac;        // 12 lower-case hex digits
    int channel = 0;    // from 1; 0 for the commands to all outputs
    bool on = false;    // SwitchOutput
    All all = All::On;  // AllOutputs
    int value = 0;      // PwmDuty, PwmFrequency
};
