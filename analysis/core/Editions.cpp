/*
 * Holds one row of file and program names per edition and sets the edition flags from the
 * program's letter. The flags then pick the row.
 */
#include "analysis/core/Editions.h"

#include "analysis/core/Variable.h"

namespace belvaro {

// Row order must follow EditionIndex: plain, small animal, long-term, then both.
const std::array<TEditionNames, 4> EditionTables{{
    {"Korv Analysis", "Korv", "presenta.cfg", "custom.cfg", "standard.cfg", "common.cfg",
     "Korvhelp_Help.exe", "DUDAraziv.cfg"},
    {"Small Animal Korv Analysis", "SA-Korv", "sapres.cfg", "sacust.cfg", "sastand.cfg",
     "sacomm.cfg", "SA-Korvhelp_Help.exe", "sKorvSys.cfg"},
    {"Long-Term Korv Analysis", "LT-Korv", "adpres.cfg", "adcust.cfg", "adstand.cfg", "adcomm.cfg",
     "LTKorvhelp_Help.exe", "DUDAraziv.cfg"},
    {"Small Animal LT-Korv Analysis", "SA-LTKorv", "saadpres.cfg", "saadcust.cfg", "saadstand.cfg",
     "saadcomm.cfg", "SA-LTKorvhelp_Help.exe", "sKorvSys.cfg"},
}};

void DecodeEdition(char code) {
  EditionCode = code;
  LongTermEdition = code == 'b' || code == 'g';
  SmallAnimalEdition = code == 'f' || code == 'g';
}

int EditionIndex() { return (LongTermEdition ? 2 : 0) + (SmallAnimalEdition ? 1 : 0); }

const TEditionNames& CurrentEdition() { return EditionTables[EditionIndex()]; }

// "presenta.cfg" gives "presenta.dfl". A name without '.' gets ".dfl" appended to the whole name.
std::string DefaultCopyName(const std::string& name) {
  return name.substr(0, name.find('.')) + ".dfl";
}

}  // namespace belvaro
