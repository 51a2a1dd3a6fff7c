// The common dialogs on Qt's own dialogs: colour, font, printer, folder,
// file and picture. Each hands its answer back by reference and returns the
// status it also stores in `qverror`: 1 a choice made, 0 cancelled or empty.
#pragma once

#include <string>

namespace brevant {

// The colour as red + 256 × green + 65536 × blue; -1 when cancelled.
int QVSELCOLOR(long& colour, long default_colour, int& qverror);
int QVSELCOL(long& colour, long default_colour, int& qverror);
// An existing file; the dialog opens in `folder` when it exists, else in the
// current folder. `extensions`: "*.txt;*.csv" or a Qt filter text.
int QVSELFILE(std::string& file, const std::string& folder, const std::string& extensions,
              const std::string& caption, const std::string& button_caption, int button_type, int& qverror);
int QVSELFIL(std::string& file, const std::string& folder, const std::string& extensions,
             const std::string& caption, const std::string& button_caption, int button_type, int& qverror);
// A file that may not exist yet (the default name is not used).
int QVNEWFILE(std::string& file, const std::string& folder, const std::string& default_name,
              const std::string& extensions, const std::string& caption, int& qverror);
int QVNEWFIL(std::string& file, const std::string& folder, const std::string& default_name,
             const std::string& extensions, const std::string& caption, int& qverror);
// A picture file.
int QVSELPICT(std::string& file, const std::string& folder, const std::string& extensions,
              const std::string& caption, const std::string& button_caption, int& qverror);
int QVSELPIC(std::string& file, const std::string& folder, const std::string& extensions,
             const std::string& caption, const std::string& button_caption, int& qverror);
int QVSELDIR(std::string& folder, const std::string& default_folder, const std::string& caption, int& qverror);
// Name, size and style ("N", "B", "I", "BI"); all empty when cancelled.
int QVSELFONT(std::string& name, std::string& size, std::string& style, int& qverror);
int QVSELFON(std::string& name, std::string& size, std::string& style, int& qverror);
// The chosen printer's name.
int QVSELPRN(std::string& printer, int& qverror);

}  // namespace brevant
