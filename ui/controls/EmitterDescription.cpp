/*
 * Parses an emitter's JSON into a copy of the built-in defaults field by field, each reader
 * overwriting a field only when the value has the right type and lies in range. colorAt and
 * alphaAt find the two ramp keys around a point of a particle's life and interpolate linearly
 * between them. load reads a file and hands its bytes to fromJson; both report failure through the
 * optional ok and error pointers and then give the defaults. setParticleColor changes only the
 * birth colour of the ramp.
 */
#include "controls/EmitterDescription.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// Reads a finite number within [low, high] into out; anything else leaves out.
void readNumber(const QJsonObject &object, const char *key, double low, double high, double &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return;
    const double number = value.toDouble();
    if (std::isfinite(number) && number >= low && number <= high)
        out = number;
}

// Only a two-element array of finite numbers, each within plus or minus limit, replaces out; a
// wrong length or any bad element leaves it as it was.
void readPoint(const QJsonObject &object, const char *key, double limit, QPointF &out)
{
    const QJsonArray pair = object.value(QLatin1String(key)).toArray();
    if (pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        return;
    const double x = pair.at(0).toDouble();
    const double y = pair.at(1).toDouble();
    if (std::isfinite(x) && std::isfinite(y) && std::abs(x) <= limit && std::abs(y) <= limit)
        out = QPointF(x, y);
}

// A ramp is taken only when every key is valid and the keys run forward in time.
template <typename Key, typename Parse>
void readRamp(const QJsonObject &object, const char *key, QList<Key> &out, Parse parse)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing, non-array or empty ramp leaves out untouched.
    if (!value.isArray() || value.toArray().isEmpty())
        return;
    QList<Key> keys;
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject keyObject = entry.toObject();
        const QJsonValue at = keyObject.value(QLatin1String("at"));
        // One key whose time is missing or outside [0, 1] drops the whole ramp.
        if (!at.isDouble() || at.toDouble() < 0.0 || at.toDouble() > 1.0)
            return;
        // Equal times are allowed and make a sudden step; a key earlier than the one before
        // rejects the ramp.
        if (!keys.isEmpty() && at.toDouble() < keys.constLast().at)
            return;
        Key parsed;
        parsed.at = at.toDouble();
        if (!parse(keyObject, parsed))
            return;
        keys.append(parsed);
    }
    // The keys are gathered apart and copied only after every entry passed, so a bad key never
    // leaves a half-read ramp.
    out = keys;
}

template <typename Key>
std::pair<const Key *, const Key *> bracket(const QList<Key> &keys, double t)
{
    // keys must not be empty; both callers check. At or before the first key both ends are the
    // first key, and past the last both are the last, so the ramp holds its end values outside its
    // keys.
    if (t <= keys.constFirst().at)
        return {&keys.constFirst(), &keys.constFirst()};
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (t <= keys.at(i).at)
            return {&keys.at(i - 1), &keys.at(i)};
    }
    return {&keys.constLast(), &keys.constLast()};
}

double weight(double from, double to, double t)
{
    // Example: from 0.12, to 0.6 and t = 0.3 give 0.18 / 0.48 = 0.375. Equal times give 0, so the
    // earlier key's value is used.
    return to > from ? std::clamp((t - from) / (to - from), 0.0, 1.0) : 0.0;
}

} // namespace

EmitterDescription EmitterDescription::defaults()
{
    EmitterDescription d;
    d.colors = {{0.0, QColor(255, 214, 120)}, {0.35, QColor(255, 96, 48)}, {1.0, QColor(150, 18, 22)}};
    // The default alpha rises from 0 to 0.9 by 12% of life, falls to 0.55 by 60% and fades to 0 at
    // death.
    d.alphas = {{0.0, 0.0}, {0.12, 0.9}, {0.6, 0.55}, {1.0, 0.0}};
    d.coreColor = QColor(255, 240, 176);
    d.coreWeight = 0.8;
    // The defaults blend by alpha, unlike the member initialiser's additive = true.
    d.additive = false;
    return d;
}

EmitterDescription EmitterDescription::fromJson(const QByteArray &json, bool *ok, QString *error)
{
    // Starting from the defaults, each field the JSON lacks or gets wrong keeps its built-in
    // value.
    EmitterDescription d = defaults();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Only a parse error or a top level that is not an object fails; bad fields never set ok to
    // false.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (ok)
            *ok = false;
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return d;
    }

    const QJsonObject o = document.object();
    readNumber(o, "birthRate", 0.0, 2000.0, d.birthRate);
    readNumber(o, "lifetime", 0.01, 10.0, d.lifetime);
    readNumber(o, "lifetimeRange", 0.0, 10.0, d.lifetimeRange);
    readNumber(o, "speed", 0.0, 1000.0, d.speed);
    readNumber(o, "speedRange", 0.0, 1000.0, d.speedRange);
    readNumber(o, "emissionAngle", -360.0, 360.0, d.emissionAngle);
    readNumber(o, "emissionRange", 0.0, 360.0, d.emissionRange);
    readPoint(o, "acceleration", 10000.0, d.acceleration);
    readPoint(o, "positionRange", 1000.0, d.positionRange);
    readNumber(o, "size", 0.5, 256.0, d.size);
    readNumber(o, "scale", 0.0, 16.0, d.scale);
    readNumber(o, "scaleRange", 0.0, 16.0, d.scaleRange);
    readNumber(o, "scaleSpeed", -16.0, 16.0, d.scaleSpeed);
    const QColor core = QColor::fromString(o.value(QLatin1String("coreColor")).toString());
    // Only a string that makes a valid colour replaces the default core colour.
    if (core.isValid())
        d.coreColor = core;
    readNumber(o, "coreWeight", 0.0, 1.0, d.coreWeight);
    readRamp(o, "colors", d.colors, [](const QJsonObject &key, ColorKey &parsed) {
        parsed.color = QColor::fromString(key.value(QLatin1String("color")).toString());
        return parsed.color.isValid();
    });
    readRamp(o, "alpha", d.alphas, [](const QJsonObject &key, AlphaKey &parsed) {
        const QJsonValue value = key.value(QLatin1String("value"));
        parsed.value = value.toDouble(-1.0);
        return value.isDouble() && parsed.value >= 0.0 && parsed.value <= 1.0;
    });
    const QString blend = o.value(QLatin1String("blend")).toString();
    // Any other blend value, or none, keeps the default blending.
    if (blend == QLatin1String("add"))
        d.additive = true;
    else if (blend == QLatin1String("alpha"))
        d.additive = false;

    if (ok)
        *ok = true;
    return d;
}

EmitterDescription EmitterDescription::load(const QString &path, bool *ok, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        if (error)
            *error = file.errorString();
        return defaults();
    }
    // A failed parse is reported through the same ok and error.
    return fromJson(file.readAll(), ok, error);
}

QColor EmitterDescription::colorAt(double lifeFraction) const
{
    if (colors.isEmpty())
        return QColor(Qt::white);
    // Example with the default colours at 0.5: the keys at 0.35 and 1.0 bracket it, weight 0.15 /
    // 0.65 ≈ 0.23, so the colour lies about a quarter of the way from the second key's colour to
    // the third.
    const auto [from, to] = bracket(colors, lifeFraction);
    const double w = weight(from->at, to->at, lifeFraction);
    // Both ends are taken as RGB so keys given in other colour specs mix channel by channel; the
    // result is opaque, its alpha coming from alphaAt.
    const QColor a = from->color.toRgb();
    const QColor b = to->color.toRgb();
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * w),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * w),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * w));
}

double EmitterDescription::alphaAt(double lifeFraction) const
{
    // With no alpha keys every particle is fully opaque.
    if (alphas.isEmpty())
        return 1.0;
    const auto [from, to] = bracket(alphas, lifeFraction);
    return from->value + (to->value - from->value) * weight(from->at, to->at, lifeFraction);
}

void EmitterDescription::setParticleColor(const QColor &color)
{
    // When the ramp starts after 0, a new key at 0 is put in front, so particles are born in this
    // colour and blend into the old first key; otherwise the key at 0 is recoloured.
    if (colors.isEmpty() || colors.constFirst().at > 0.0)
        colors.prepend({0.0, color});
    else
        colors.first().color = color;
}

} // namespace tarnwick
