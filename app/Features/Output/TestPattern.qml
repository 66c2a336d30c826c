import QtQuick
import Vorlane

// The test pattern as the output view places it, named for assistive
// technology.
TestPatternView {
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTranslate("Vorlane", "Testbild")
}
