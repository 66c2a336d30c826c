#pragma once

#include "App/DocumentController.h"
#include "Features/OutputSetup/SurfaceEditorView.h"
#include "OutputsFixture.h"
#include "support/Utf8.h"

#include <QLocale>

#include <memory>
#include <vector>

namespace vorlane::test {

// A project with the engine's first output "Bühne" (so its windows exist) and
// the surface editor of that output, in a German locale.
class SurfaceEditorFixture : public OutputsFixture {
protected:
    void open(std::optional<OutputSurface> surface = std::nullopt)
    {
        if (!manager) {
            start();
        }
        ProjectDocument document;
        document.project.outputs = {OutputDefinition(outputID(), u("Bühne"), std::move(surface))};
        project = std::make_unique<OpenProject>(document, std::nullopt, u("Unbenannt"), time);
        makeEditor(outputID());
    }

    void makeEditor(const QUuid& id)
    {
        editor.reset();
        editor = std::make_unique<SurfaceEditorView>(
            *project, *manager, id, [this](const QUuid& segment) { cornerRequests.push_back(segment); },
            [this] { ++closes; });
        editor->setLocale(QLocale(QLocale::German, QLocale::Germany));
    }

    // A video wall of two 1920 × 1080 devices, made as the operator does.
    void openTwoByOneWall()
    {
        open();
        editor->chooseKind(SurfaceKind::videoWall);
        ASSERT_EQ(surface().segments.size(), 2U);
    }

    void TearDown() override
    {
        editor.reset();
        project.reset();
    }

    QUuid outputID() const { return builder.output(1); }
    OutputSurface surface() const { return project->project().outputs.at(0).surface; }
    const OutputSegment& segment(size_t index) const
    {
        return project->project().outputs.at(0).surface.segments.at(index);
    }
    Rect region(size_t index) const { return segment(index).region; }

    std::unique_ptr<OpenProject> project;
    std::unique_ptr<SurfaceEditorView> editor;
    std::vector<QUuid> cornerRequests;
    int closes = 0;
};

} // namespace vorlane::test
