/*
 * Decides where the settings file lives and converts its text values to numbers and flags and
 * back. folder depends on isInstalledCopy. readNumber tries the user's decimal separator, then the
 * other one, each time through asDouble, which refuses any value a double cannot hold.
 */
#include "app/SettingsFile.h"

#include "app/InstallLayout.h"
#include "platform/NumberFormat.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace SettingsFile {

bool isInstalledCopy(const QString& appDir, const QString& installedBinFolder)
{
    // canonicalFilePath follows symbolic links and is empty for a folder that does not exist, so a
    // missing folder never counts as an installed copy.
    const QString dir = QFileInfo(appDir).canonicalFilePath();
    if (dir.isEmpty())
        return false;
    if (!installedBinFolder.isEmpty() && dir == QFileInfo(installedBinFolder).canonicalFilePath())
        return true;
    // Failing the prefix match, the copy is installed when the desktop entry, at its path relative
    // to the bin folder, is a file.
    return QFileInfo(QDir(dir).filePath(QLatin1String(InstallLayout::desktopEntryFromBin)))
        .isFile();
}

bool isInstalledCopy(const QString& appDir)
{
    return isInstalledCopy(appDir, QLatin1String(InstallLayout::binFolder));
}

QString folder(const QString& appDir)
{
    const QFileInfo beside(appDir);
    // A missing or read-only folder, or an installed copy, sends the settings to the configuration
    // folder.
    if (beside.isDir() && beside.isWritable() && !isInstalledCopy(appDir))
        return appDir;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    // Only the configuration path gets a trailing slash here; appDir comes back as it was given.
    return config + QLatin1Char('/');
}

namespace {

std::optional<double> asDouble(std::optional<long double> value)
{
    if (!value)
        return std::nullopt;
    // A long double beyond the double range becomes an infinity here and is then refused like a
    // NaN, so the caller moves on to the other separator or the default.
    const double d = static_cast<double>(*value);
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

double readNumber(const ProfileFile& file, const QString& section, const QString& key,
                  double defaultValue)
{
    const std::optional<QString> text = file.readValue(section, key);
    if (!text)
        return defaultValue;
    if (const auto value = asDouble(NumberFormat::tryParseFloat(*text)))
        return *value;
    // Written under the other decimal separator (a run in another locale): the program never
    // writes a thousands separator, so a text that reads with the other one is that number
    // ("6.125" under a decimal comma is 6.125, not the default).
    const QChar own = NumberFormat::decimalSeparator();
    const QChar other = own == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    if (const auto value = asDouble(NumberFormat::tryParseFloat(*text, other)))
        return *value;
    return defaultValue;
}

bool readFlag(const ProfileFile& file, const QString& section, const QString& key)
{
    const auto value = NumberFormat::tryParseInteger(file.readString(section, key));
    return value && *value != 0;
}

void writeNumber(ProfileFile& file, const QString& section, const QString& key, double value)
{
    file.writeString(section, key, NumberFormat::formatGeneral(value, 15));
}

void writeFlag(ProfileFile& file, const QString& section, const QString& key, bool value)
{
    file.writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace SettingsFile
