#pragma once

#include "System/DisplayService.h"
#include "System/OutputRouting.h"
#include "app/FakeScreenSource.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane::test {

// The control screen and two external screens over a screen list the test
// changes, with the routing in a settings file of its own.
class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture()
    {
        auto fake = std::make_unique<FakeScreenSource>();
        source = fake.get();
        source->list = {screenFacts(1, "Steuerung", QPoint(0, 0), true), screenFacts(2, "HDMI-1", QPoint(1920, 0)),
            screenFacts(3, "HDMI-2", QPoint(3840, 0))};
        displays = std::make_unique<DisplayService>(std::move(fake));
    }

    Display display(quint32 number) const
    {
        for (const Display& shown : displays->displays()) {
            if (shown.id == number) {
                return shown;
            }
        }
        ADD_FAILURE() << "no display " << number;
        return Display{};
    }

    // Takes the screen with that number off the list, as when it is unplugged.
    void unplug(quint32 number)
    {
        std::erase_if(source->list, [number](const ScreenFacts& facts) { return facts.number == number; });
        source->report();
        settleScreens();
    }

    void plug(const ScreenFacts& facts)
    {
        source->list.push_back(facts);
        source->report();
        settleScreens();
    }

    static void settleScreens()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("Vorlane.conf")), QSettings::IniFormat};
    FakeScreenSource* source = nullptr;
    std::unique_ptr<DisplayService> displays;
    OutputRouting routing{settings};
};

} // namespace vorlane::test
