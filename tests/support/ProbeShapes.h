#pragma once
// A folder for asking POV-Ray about shapes a test declares: a bare Basic.dat,
// an include file of the shapes, and the Create-mode scene that includes it.

#include "engine/povray/Probe.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <string>

namespace scatterwright {

class ProbeShapes {
public:
    ProbeShapes(const std::string& prefix, const std::string& declarations) : m_folder(MakeTestFolder(prefix))
    {
        WriteFileBytes(m_folder.file("Basic.dat"), "#version 3.7;\r\n");
        WriteFileBytes(m_folder.file("shapes.inc"), declarations);
    }

    ProbeScene Scene() const
    {
        return ProbeScene{true, m_folder.file("scene.pov"), "shapes.inc", m_folder.file("Basic.dat"), {}};
    }

private:
    TemporaryFolder m_folder;
};

}  // namespace scatterwright
