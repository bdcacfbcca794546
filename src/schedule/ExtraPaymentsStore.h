#pragma once

#include "schedule/ExtraPayments.h"

class ProfileFile;

// Keeps each loan's extra payments in a section of the settings file (the schedule window's):
//
//     Loan1Extra=100          the extra with every payment
//     Loan1ExtraFrom=13       from this payment on
//     Loan1OneTimeCount=2
//     Loan1OneTime1=24 500    a one-time extra: its payment number, a blank, its amount
//     Loan1OneTime2=36 1250.5
//
// Numbers are written and read in one form whatever the user's locale ("1250.5"), so that the
// file reads the same after a change of locale. A value that does not read as what it should be
// is left out and everything else is read; no other key of the file is touched.
namespace ExtraPaymentsStore {

// More one-time extras than this per loan are not kept.
inline constexpr qsizetype maxOneTime = 1000;

ExtraPayments read(const ProfileFile& file, const QString& section, int loan);

// Writes the loan's keys into the file (save() writes the file). One-time keys beyond the new
// count that an earlier write left are emptied.
void write(ProfileFile& file, const QString& section, int loan, const ExtraPayments& extras);

} // namespace ExtraPaymentsStore
