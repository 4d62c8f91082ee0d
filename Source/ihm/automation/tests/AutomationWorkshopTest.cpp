// The automation service on the workshop's own window: the frame's server,
// projects opened for a client, links of the active program.
#include <QTemporaryDir>

#include "CatalogueWorkshop.h"
#include "automation/AutomationServer.h"
#include "automation/InstruComServeur.h"

TEST_F(CatalogueWorkshop, AutomationOpensProjectsAndReadsTheActiveProgram)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    auto* server = dynamic_cast<CAutomationServer*>(workshop->Automation());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(workshop->Automation(), server) << "one server for the window";
    CInstruComServeur& serveur = server->Serveur();
    int value = -1;
    int cr = 0;
    EXPECT_EQ(serveur.getValueCnx(QStringLiteral("LEVEL"), value, cr), 1);
    EXPECT_EQ(cr, -2) << "no project";

    ASSERT_NE(NewProject(), nullptr);
    EXPECT_EQ(serveur.getValueCnx(QStringLiteral("LEVEL"), value, cr), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cr, -2) << "no such link";
    EXPECT_EQ(serveur.setValueCnx(QStringLiteral("LEVEL"), 1, 3, cr), 1);
    EXPECT_EQ(cr, -2);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Banc.pk7"));
    ASSERT_TRUE(SaveAs(path));
    const QString other = folder.filePath(QStringLiteral("Autre.pk7"));
    ASSERT_TRUE(SaveAs(other));
    ASSERT_EQ(Only()->GetPathName(), other);

    EXPECT_EQ(serveur.openProgram(path, cr), 0);
    EXPECT_EQ(cr, 0);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->GetPathName(), path);

    // A file that is no project is refused; the open project stays.
    const QString text = folder.filePath(QStringLiteral("notes.pk7"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a project\n");
    notes.close();
    EXPECT_EQ(serveur.openProgram(text, cr), 1);
    EXPECT_EQ(cr, -1);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->GetPathName(), path);
    // A missing one is not even tried.
    EXPECT_EQ(serveur.openProgram(folder.filePath(QStringLiteral("absent.pk7")), cr), 1);
    EXPECT_EQ(cr, -1);
}
