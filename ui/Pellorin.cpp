#include "ui/Fonts.h"
#include "ui/MainUnit.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    TMainForm form;
    form.SetDefaults();
    form.show();
    return QApplication::exec();
}
