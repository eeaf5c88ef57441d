#pragma once

class QWidget;

namespace orv::cad {

// The CAD tools behind the Utilities window's controls. Each takes that
// window and finds the controls it reads by name; the progress goes to its
// label lblList, repainted at once.

// cmdCheckFiles: the missing-file report (cataloguefiles.h) with the tests
// chosen by ChkR12Dwg, ChkSlides and chkDxf (a box counts only when
// checked; greyed is off).
void CheckCatalogueFiles(QWidget& utilities);

// txtBaseName's LostFocus: the base without spaces goes back into the box;
// a non-empty base fills txtR12Name and txtR13Name with base + "R12" and
// base + "R13".
void MenuBaseNameLostFocus(QWidget& utilities);

// cmdMake: the CAD menu builder (cadmenus.h) for the releases chosen by
// optR12 and optR13, named by txtR12Name and txtR13Name.
void MakeMenusClick(QWidget& utilities);

}  // namespace orv::cad
