/*
 * Reads and writes one loan's plan as keys in one section of a ProfileFile, every number in the C
 * locale. read keeps the recurring extra only when both its amount and its start read, skips
 * one-time entries that do not split into exactly two readable parts, and caps their count at
 * maxOneTime. write stores the count and each entry, then empties entry keys beyond the new count
 * that a larger earlier write left behind.
 */
#include "schedule/ExtraPaymentsStore.h"

#include "platform/ProfileFile.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace {

QString key(int loan, const char* name)
{
    // Loan 1 with "Extra" gives "Loan1Extra".
    return QStringLiteral("Loan%1%2").arg(loan).arg(QLatin1String(name));
}

QString oneTimeKey(int loan, qsizetype index)
{
    // Entries are numbered from 1: loan 1's second entry is "Loan1OneTime2".
    return QStringLiteral("Loan%1OneTime%2").arg(loan).arg(index);
}

// An amount of 0 or more.
std::optional<long double> readAmount(const QString& text)
{
    bool ok = false;
    // Read as a double, so an amount keeps only double precision; negative values are refused.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// A payment number from 1 on.
std::optional<qint32> readNumber(const QString& text)
{
    bool ok = false;
    // toInt fails on values outside the int range, and anything below 1 is refused.
    const qint32 value = QLocale::c().toInt(text.trimmed(), &ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

QString amountText(long double amount)
{
    // The shortest form that reads back as the same double, so a written amount reads back exactly
    // as that double.
    return QLocale::c().toString(static_cast<double>(amount), 'g', QLocale::FloatingPointShortest);
}

qsizetype storedCount(const ProfileFile& file, const QString& section, int loan)
{
    bool ok = false;
    const int count =
        QLocale::c().toInt(file.readString(section, key(loan, "OneTimeCount")).trimmed(), &ok);
    // A missing, unreadable or non-positive count reads as 0; a larger one is cut to maxOneTime.
    return ok && count > 0 ? std::min<qsizetype>(count, ExtraPaymentsStore::maxOneTime) : 0;
}

} // namespace

ExtraPayments ExtraPaymentsStore::read(const ProfileFile& file, const QString& section, int loan)
{
    ExtraPayments extras;
    const std::optional<long double> recurring =
        readAmount(file.readString(section, key(loan, "Extra")));
    const QString fromText = file.readString(section, key(loan, "ExtraFrom"));
    // An empty start counts as payment 1, so a file with only the extra amount still reads.
    const std::optional<qint32> from = fromText.isEmpty() ? 1 : readNumber(fromText);
    // The extra and its first payment go together: one that does not read drops both.
    if (recurring && from) {
        extras.recurring = *recurring;
        extras.recurringFrom = *from;
    }
    const qsizetype count = storedCount(file, section, loan);
    for (qsizetype i = 1; i <= count; ++i) {
        const QStringList parts = file.readString(section, oneTimeKey(loan, i))
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        const std::optional<qint32> number = readNumber(parts[0]);
        const std::optional<long double> amount = readAmount(parts[1]);
        if (number && amount)
            extras.oneTime.append({*number, *amount});
    }
    return extras;
}

void ExtraPaymentsStore::write(ProfileFile& file, const QString& section, int loan,
                               const ExtraPayments& extras)
{
    const QLocale c = QLocale::c();
    // Read before the new count is written below, so the old count is known for emptying stale
    // entries.
    const qsizetype before = storedCount(file, section, loan);
    const qsizetype count = std::min(extras.oneTime.size(), maxOneTime);
    file.writeString(section, key(loan, "Extra"), amountText(extras.recurring));
    file.writeString(section, key(loan, "ExtraFrom"), c.toString(extras.recurringFrom));
    file.writeString(section, key(loan, "OneTimeCount"), c.toString(count));
    for (qsizetype i = 1; i <= count; ++i) {
        const OneTimeExtra& e = extras.oneTime[i - 1];
        file.writeString(section, oneTimeKey(loan, i),
                         c.toString(e.number) + QLatin1Char(' ') + amountText(e.amount));
    }
    // Stale entries are written as empty rather than removed; read never looks past the stored
    // count.
    for (qsizetype i = count + 1; i <= before; ++i)
        file.writeString(section, oneTimeKey(loan, i), QString());
}
