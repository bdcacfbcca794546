// The version page reader on any page: lines, tag lines, the tags the program looks for, the
// date, the download name and both version comparisons. Every name and value read from a page
// is text of that page, and the reading never fails in any other way than the date's
// EConvertError.

#include "FuzzInput.h"

#include "platform/Exceptions.h"
#include "update/PageText.h"
#include "update/VersionPage.h"

#include <QDate>

#include <cmath>

namespace {

void checkIsPageText(const QString& value, const QString& page, const char* what)
{
    FUZZ_CHECK(
        page.contains(value),
        QStringLiteral("%1 %2 is no text of the page").arg(QLatin1String(what), visible(value)));
}

void checkVersions(const QString& a, const QString& b)
{
    for (const TWfiVersionFormat format : {wfivBuildNumber, wfivSimpleString}) {
        const bool newer = VersionPage::IsNewVersion(a, b, format);
        const bool older = VersionPage::IsNewVersion(b, a, format);
        FUZZ_CHECK(
            !(newer && older),
            QStringLiteral("%1 and %2 are each newer than the other").arg(visible(a), visible(b)));
        FUZZ_CHECK(!VersionPage::IsNewVersion(a, a, format),
                   QStringLiteral("%1 is newer than itself").arg(visible(a)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));

    // The page decoded whole: the text every value must come from.
    const QString page = PageText::decode(body);
    const auto lines = VersionPage::splitLines(page);

    for (const auto& line : lines) {
        if (const auto tag = VersionPage::readTagLine(line)) {
            checkIsPageText(tag->name, page, "tag name");
            checkIsPageText(tag->value, page, "value");
        }
    }

    VersionPage::Values values;
    VersionPage::ParseTags(lines, TWfiTags::program(), values);
    for (const QString* value :
         {&values.ProductName, &values.ProductReadMe, &values.ProductReadMeExt,
          &values.ProductVersion, &values.ProductDateStr, &values.ProductAuthor,
          &values.ProductAuthorEMail, &values.DownloadURL, &values.RedirectURL, &values.RunParams,
          &values.Sha256})
        checkIsPageText(*value, page, "value");

    try {
        const double date = VersionPage::ParseDate(values.ProductDateStr, wfidDFSDate);
        // A real calendar date from year 1 to 9999, as a whole number of days.
        const double first = QDate(1899, 12, 30).daysTo(QDate(1, 1, 1));
        const double last = QDate(1899, 12, 30).daysTo(QDate(9999, 12, 31));
        FUZZ_CHECK(date == std::floor(date) && date >= first && date <= last,
                   QStringLiteral("date %1 from %2").arg(date).arg(visible(values.ProductDateStr)));
    } catch (const EConvertError&) {
    }
    FUZZ_CHECK(VersionPage::ParseDate(values.ProductDateStr, wfidNone) == 0, QString());

    const QString name = VersionPage::downloadFileName(values.DownloadURL);
    FUZZ_CHECK(
        values.DownloadURL.contains(name),
        QStringLiteral("download name %1 of %2").arg(visible(name), visible(values.DownloadURL)));

    checkVersions(QStringLiteral("1.2.00"), values.ProductVersion);
    checkVersions(values.ProductVersion, values.ProductName);
    return 0;
}
