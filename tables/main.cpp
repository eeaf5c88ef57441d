// ovtables: gives a catalogue database without a keyword table the full
// table set and can copy another database's keyword dictionary into it.
//
//   ovtables <settings key> [source database]

#include <iostream>
#include <memory>

#include <QApplication>

#include "platform/process/commandline.h"
#include "platform/ui/prompter.h"
#include "platform/ui/qt_prompter.h"
#include "tables/commandline.h"
#include "tables/messages.h"
#include "tables/tablebuilder.h"

int main(int argc, char** argv)
{
    using namespace orv;

    static const process::ProgramUsage usage{
        .name = "ovtables",
        .text = "usage: ovtables <settings key> [source database]\n"
                "Gives the catalogue database that the settings key names the full table\n"
                "set, and copies the keyword dictionary of the source database into it.\n"
                "  --help  shows this text\n",
        .optionsFirst = true};
    if (const auto end = process::checkCommandLine(argc, argv, usage))
        return *end;

    const std::string commandLine = tables::joinArguments(argc, argv);
    const bool boxes = tables::displayAvailable();

    // Message boxes need an application object; without a display the
    // messages go to the error stream alone.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<ui::QtPrompter> prompter;
    if (boxes) {
        app = std::make_unique<QApplication>(argc, argv);
        prompter = std::make_unique<ui::QtPrompter>();
        ui::setPrompter(prompter.get());
    }
    ui::setProgramTitle(std::string(tables::ProgramName));

    int exitCode = -1;
    {
        tables::Messages messages(std::cerr, boxes);
        tables::TableBuilderApp builder(messages);
        exitCode = builder.run(commandLine);
    }

    ui::setPrompter(nullptr);
    return exitCode;
}
