// The texture identifiers a scene declares, read from its text and the files
// it includes: what comments and strings hide, what is not a texture, and
// include files found as POV-Ray finds them, its own stones.inc among them.
#include "engine/povray/DeclaredTextures.h"

#include "tests/support/OwnFolderTest.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace scatterwright;

namespace {

TEST(ScanTextureDeclarations, FindsTexturesOutsideCommentsAndStrings)
{
    const TextureDeclarations found = ScanTextureDeclarations(
        "#declare T_Wood = texture { pigment { Brown } }\n"
        "#declare T_Spaced =\n  // a comment between\n  texture { T_Wood }\n"
        "#local T_Local=texture{pigment{Red}}\n"
        "#declare P_Not = pigment { Red }\n"
        "#declare M_Map = texture_map { [0 T_Wood] }\n"
        "// #declare T_Line = texture { }\n"
        "/* #declare T_Block = texture { } /* nested */ #declare T_StillComment = texture { } */\n"
        "#debug \"#declare T_String = texture { }\"\n"
        "#include \"stones.inc\" #include \"my \\\"odd\\\".inc\"\n"
        "#include concat(\"a\", \"b\")\n"
        "#declare Alias = T_Wood\n");
    EXPECT_EQ(found.textures, (std::set<std::string>{"T_Local", "T_Spaced", "T_Wood"}));
    EXPECT_EQ(found.includes, (std::vector<std::string>{"stones.inc", "my \\\"odd\\\".inc"}));
    EXPECT_TRUE(ScanTextureDeclarations("#declare T_Cut = texture").textures.contains("T_Cut"));
    EXPECT_TRUE(ScanTextureDeclarations("/* never closed #declare T_X = texture {").textures.empty());
}

class DeclaredTexturesTest : public OwnFolderTest {};

// Create mode reads the basic scene text and the include file, then what
// they include, from the scene's folder first and POV-Ray's include folder
// after it; a file included twice, or including itself, is read once.
TEST_F(DeclaredTexturesTest, FollowsIncludesAsPovRayFindsThem)
{
    std::ofstream("Basic.dat") << "#declare T_Basic = texture { pigment { Red } }\n";
    std::ofstream("pieces.inc") << "#include \"woods\"\n#include \"pieces.inc\"\n#include \"missing.inc\"\n";
    // The scene's own woods.inc comes before POV-Ray's.
    std::ofstream("woods.inc") << "#declare T_MyWood = texture { pigment { Tan } }\n#include \"stones.inc\"\n";
    ProbeScene scene;
    scene.createMode = true;
    scene.sceneFile = (m_folder / "scene.pov").string();
    scene.includeFileName = "pieces.inc";
    scene.basicScene = "Basic.dat";
    const std::set<std::string> textures = DeclaredTextures(scene);
    EXPECT_TRUE(textures.contains("T_Basic"));
    EXPECT_TRUE(textures.contains("T_MyWood"));
    EXPECT_FALSE(textures.contains("T_Wood1")) << "POV-Ray's woods.inc was read in place of the scene's";
    int stones = 0;
    for (int n = 1; n <= 44; ++n)
        stones += textures.contains("T_Stone" + std::to_string(n));
    EXPECT_EQ(stones, 44) << "stones.inc declares T_Stone1 to T_Stone44 through stones1.inc and stones2.inc";

    // Append mode reads the scene file itself.
    std::ofstream("scene.pov") << "#declare T_InScene = texture { T_Basic }\n";
    scene.createMode = false;
    EXPECT_EQ(DeclaredTextures(scene), (std::set<std::string>{"T_InScene"}));
}

}  // namespace
