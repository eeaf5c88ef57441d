// orv_make_sample <folder> [items] [seed]: makes the sample catalogue that
// the viewer opens in <folder> (replacing what is there).

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QGuiApplication>

#include "authoring/app/sample/samplecatalogue.h"
#include "platform/process/commandline.h"

// Turns the arguments into a SampleShape, starts Qt without a screen and leaves the work to
// makeSampleCatalogue. On success the folder alone goes to standard output and the code is 0; a
// bad item count gives 2 and a failure while making the catalogue 1, both with a message on
// standard error.
int main(int argc, char** argv)
{
    static const orv::process::ProgramUsage usage{
        .name = "orv_make_sample",
        .text = "usage: orv_make_sample <folder> [items] [seed]\n"
                "Makes the sample catalogue (2,000 items unless told) in the folder,\n"
                "replacing what is there, and publishes it for the viewer.\n"
                "  --help  shows this text\n",
        .minPlain = 1,
        .maxPlain = 3};
    if (const auto end = orv::process::checkCommandLine(argc, argv, usage))
        return *end;
    orv::app::sample::SampleShape shape;
    if (argc > 2)
        shape.items = std::atoi(argv[2]);
    if (argc > 3)
        shape.seed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    // atoi gives 0 for text that is no number, so "abc" is refused here along with 0 and negative
    // counts.
    if (shape.items < 1) {
        std::fprintf(stderr, "%s: the item count must be 1 or more\n", argv[0]);
        return 2;
    }
    // The pictures are drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads QT_QPA_PLATFORM while this object is constructed, so the variable has to be set
    // before it.
    QGuiApplication gui(argc, argv);
    try {
        const auto made = orv::app::sample::makeSampleCatalogue(argv[1], shape);
        std::printf("%s\n", made.folder.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
