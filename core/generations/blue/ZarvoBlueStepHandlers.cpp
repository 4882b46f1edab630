/*
 * Serves four step elements of a protocol by reading their attributes and passing them to the
 * protocol's pump functions or its run driver. Register binds the handlers to one protocol, which
 * then calls them with the element's name and attributes. Each handler checks the name first, then
 * its input and the run driver, and returns 0 or an error code. Input it rejects goes through
 * Invalid, which logs the reason, whereas a missing run driver gives 1 without a log line.
 */
#include "generations/blue/ZarvoBlueStepHandlers.h"

#include "drivers/CZarvoRunDriver.h"
#include "runner/CZarvoProtocol.h"
#include "runner/IZarvoProtocolHost.h"

#include <cstdlib>

namespace
{
QString Attribute(const QXmlStreamAttributes& attributes, const char* name)
{
    // An absent attribute and an empty one both come back as an empty text, so the handlers treat
    // them alike.
    return attributes.value(QLatin1String(name)).toString();
}

// A decimal integer; 0 for an empty text or one that is not a number.
int Number(const QString& text)
{
    // Blanks around the number are allowed: " 250 " gives 250. "2.5" and a value beyond the int
    // range fail to convert and give 0, which the speed and rate checks then reject.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int Invalid(CZarvoProtocol& protocol, const QString& text)
{
    // Without a host only the log line is dropped; the step still fails with 1.
    if (IZarvoProtocolHost* host = protocol.GetHost())
        host->AddLogEntry(ZarvoLogError, text);
    return 1;
}
} // namespace

namespace ZarvoBlueStepHandlers
{
void Register(CZarvoProtocol& protocol)
{
    using Handler = int (*)(CZarvoProtocol&, const QString&, const QXmlStreamAttributes&);
    const std::pair<const char*, Handler> handlers[] = {
        {"Motor", &Motor},
        {"RawDataRate", &RawDataRate},
        {"Laser", &Laser},
        {"PMT", &PMT},
    };
    // Each lambda holds a reference to the protocol it is registered on, so that protocol must
    // outlive it. The handler is copied into the capture by name because C++17 does not let a
    // lambda capture a structured binding directly.
    for (const auto& [name, handler] : handlers)
        protocol.ReplaceXMLEventHandler(QString::fromLatin1(name),
                                        [&protocol, handler = handler](const QString& element,
                                                                       const QXmlStreamAttributes& attributes)
                                        { return handler(protocol, element, attributes); });
}

int Motor(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("Motor"))
        return 6;
    CZarvoRunDriver* run = protocol.GetRunDriver();
    if (!run)
        return 1;
    const QString action = Attribute(attributes, "action");
    const QString speedText = Attribute(attributes, "speed");
    int speed = Number(speedText);
    // Stop is answered before the action and speed checks, so it needs no speed attribute.
    if (action == QLatin1String("Stop"))
        return protocol.StopMotor();
    CZarvoProtocol::PumpStep prepare = nullptr;
    CZarvoProtocol::PumpStep start = nullptr;
    const bool capillary = action == QLatin1String("Capillary");
    // The lookup serves here as the check of the action. The two steps it fills in are not used
    // further, as StartPumpStroke is given the action itself.
    if (!CZarvoProtocol::PumpSteps(action, prepare, start))
        return Invalid(protocol, QStringLiteral("Motor step: unknown action '%1'.").arg(action));
    // The run speed from the host replaces the step's own only if there is a host with an assay
    // engine. For speed='5' with capSpeed='yes' the 5 is therefore the fallback. An error from the
    // host ends the step before the pump starts.
    if (capillary && Attribute(attributes, "capSpeed") == QLatin1String("yes") && protocol.GetHost() &&
        protocol.GetHost()->GetAssayEngine())
    {
        const int result = protocol.GetHost()->GetCapillaryRunSpeed(speed);
        if (result != 0)
            return result;
    }
    // This check comes after the capillary speed is fetched, so it covers that value too. The
    // message shows the number in use for a capillary stroke, and the attribute's text as written
    // for other actions, so that a text such as 'abc' can be recognised.
    if (speed <= 0)
        return Invalid(protocol, QStringLiteral("Motor step: action '%1' needs a pump speed above 0, not '%2'.")
                                     .arg(action, capillary ? QString::number(speed) : speedText));
    return protocol.StartPumpStroke(action, speed);
}

int RawDataRate(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("RawDataRate"))
        return 6;
    const QString freq = Attribute(attributes, "freq");
    const int rate = Number(freq);
    if (rate <= 0)
        return Invalid(protocol, QStringLiteral("RawDataRate step: '%1' is no sampling rate.").arg(freq));
    CZarvoRunDriver* run = protocol.GetRunDriver();
    if (!run)
        return 1;
    run->SetRawDataRate(rate);
    // The driver keeps its rate when it refuses the new one; the step must not report success then. A card
    // runs the nearest rate its clock divides to (3001 for 3000), which is the rate asked for.
    const long actual = run->GetRawDataRate();
    // Multiplying by 20 tests for a deviation above 5 percent in whole numbers. For 20000 asked,
    // 19000 passes (1000 * 20 equals 20000), while 18999 is refused (1001 * 20 is 20020).
    if (actual <= 0 || std::abs(actual - rate) * 20 > rate)
        return Invalid(protocol,
                       QStringLiteral("RawDataRate step: the instrument refused %1 samples per second.").arg(rate));
    return 0;
}

int Laser(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("Laser"))
        return 6;
    const QString line = Attribute(attributes, "line");
    const QString state = Attribute(attributes, "state");
    // The attributes are checked before the driver, so an incomplete step is logged even when
    // there is no run driver. Motor does it the other way round.
    if (line.isEmpty() || state.isEmpty())
        return Invalid(protocol, QStringLiteral("Laser step: needs a line and a state."));
    CZarvoRunDriver* run = protocol.GetRunDriver();
    if (!run)
        return 1;
    // The comparison is exact and respects case: only "On" passes true, and a text such as "on" or
    // "Off" passes false.
    return run->SetLaserLineState(Number(line), state == QLatin1String("On"));
}

int PMT(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("PMT"))
        return 6;
    const QString param = Attribute(attributes, "param");
    const QString state = Attribute(attributes, "state");
    if (param.isEmpty() || state.isEmpty())
        return Invalid(protocol, QStringLiteral("PMT step: needs a parameter and a state."));
    CZarvoRunDriver* run = protocol.GetRunDriver();
    if (!run)
        return 1;
    // The word for true is "True" here, not "On" as in the Laser step; another text, "On"
    // included, passes false.
    return run->SetPMParameterState(Number(param), state == QLatin1String("True"));
}
} // namespace ZarvoBlueStepHandlers
