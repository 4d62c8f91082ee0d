#include "frame/MenuTables.h"

#include <iterator>

namespace menus {

namespace {

const MenuItem kTopRows[] = {
    {0, kSubmenu, 35092, 0x0FFFFFFF},  // &Fichier
    {1, kSubmenu, 35093, 0x0FFFF5FA},  // &Edition
    {2, kSubmenu, 35094, 0x0FFFFF02},  // &Mode
    {11, kSubmenu, 35084, 0x2FFFFFFE},  // &Affichage
    {17, kSubmenu, 35096, 0x0FF9FFFA},  // &Outils
    {28, kSubmenu, 35101, 0x0FFFFFFF},  // Contrôle&ur
    {10, kSubmenu, 35104, 0x0FFFFFFA},  // O&ptions
    {16, kSubmenu, 41915, 0x0FF9FFF2},  // Annuaire
    {22, kSubmenu, 35106, 0x0201FF02},  // &Dessin
    {26, kSubmenu, 35108, 0x0FFFFFFA},  // Fe&nêtre
    {27, kSubmenu, 35091, 0x0FFFFFFF},  // &?
};

const MenuItem kItems0[] = {
    {57600, kCommand, 35000, 0x0FFFFFFF},  // &Nouveau\tCtrl+N
    {57601, kCommand, 35001, 0x0FFFFFFF},  // &Ouvrir...\tCtrl+O
    {57602, kCommand, 35035, 0x0FFFFFFA},  // &Fermer
    {57603, kCommand, 35036, 0x0FFFFFFA},  // &Enregistrer\tCtrl+S
    {57604, kCommand, 35037, 0x0FFFFFFA},  // En&registrer sous...
    {0, kSeparator, 0, 0x0FFFFFFF},
    {57607, kCommand, 35038, 0x0FFFFFFA},  // &Imprimer...\tCtrl+P
    {57609, kCommand, 35039, 0x0FFFFFFA},  // Aperçu a&vant impression
    {57606, kCommand, 35002, 0x0FFFFFFA},  // &Configuration de l'impression...
    {0, kSeparator, 0, 0x0FFFFFFA},
    {31, kSubmenu, 35122, 0x0FFFFFFF},  // I&mporter...
    {0, kSeparator, 0, 0x0FFFFFFF},
    {32915, kCommand, 35040, 0x0FFFFFFA},  // &Propriétés...
    {0, kSeparator, 0, 0x0FFFFFFA},
    {32900, kCommand, 35123, 0x0FFFFFFB},  // Préférence&s...
    {0, kSeparator, 0, 0x0FFFFFFB},
    {57616, kCommand, 35115, 0x0FFFFFFF},  // Fichier récent
    {0, kSeparator, 0, 0x0FFFFFFF},
    {57665, kCommand, 35003, 0x0FFFFFFF},  // &Quitter
    {0, kEnd, 0, 0},
};
const MenuItem kItems1[] = {
    {57643, kCommand, 35041, 0x0FFFFFFF},  // &Annuler\tCtrl+Z
    {57644, kCommand, 35193, 0x0FFFFFFF},  // Ré&tablir\tCtrl+R
    {0, kSeparator, 0, 0x0FFFFFFF},
    {57635, kCommand, 35042, 0x0FFFFFFF},  // &Couper\tCtrl+X
    {57634, kCommand, 35043, 0x0FFFFFFF},  // Co&pier\tCtrl+C
    {57637, kCommand, 35044, 0x0FFFFFFF},  // C&oller\tCtrl+V
    {32917, kCommand, 35155, 0x0DFFFBFF},  // &Insérer une ligne
    {32981, kCommand, 35160, 0x0DFFFBFF},  // &Supprimer la ligne
    {0, kSeparator, 0, 0x0FFFFFFF},
    {57632, kCommand, 35045, 0x0FFFFFFF},  // &Effacer
    {0, kSeparator, 0, 0x0FFFFFFF},
    {57642, kCommand, 35046, 0x0FFFFFFF},  // Sélectio&nner tout\tCtrl+A
    {0, kSeparator, 0, 0x0FFFFFFF},
    {57636, kCommand, 35047, 0x0FFFFFFF},  // &Rechercher...
    {33086, kCommand, 35177, 0x0DFFFFFF},  // Rec&hercher Elément...
    {42003, kCommand, 35071, 0x0FFFFFFF},  // Activer mode a&ffichage dépendances
    {0, kEnd, 0, 0},
};
const MenuItem kItems2[] = {
    {32811, kCommand, 35048, 0x0FFFFFFF},  // &Edition
    {32812, kCommand, 35049, 0x0FFFFFFF},  // &Simulation
    {32813, kCommand, 35050, 0x0FFFFFFF},  // &Debugging
    {0, kEnd, 0, 0},
};
const MenuItem kItems7[] = {
    {32954, kCommand, 35068, 0x0FFFFFFF},  // &Marche
    {32955, kCommand, 35069, 0x0FFFFFFF},  // &Arrêt
    {0, kEnd, 0, 0},
};
const MenuItem kItems10[] = {
    {33135, kCommand, 35078, 0x0FFFFFFF},  // &Format de la date...
    {0, kEnd, 0, 0},
};
const MenuItem kItems11[] = {
    {32790, kCommand, 35007, 0x0FFFFFFE},  // Barre de &fonctions
    {0, kSeparator, 0, 0x0FFFFFFE},
    {32774, kCommand, 35013, 0x0FFFF7FA},  // Barre de &dessin
    {32911, kCommand, 35127, 0x0FFFFFFA},  // Barre de &Simu/Debugging
    {42017, kCommand, 41797, 0x20000000},  // Barre d'&instrumentation
    {0, kSeparator, 0, 0x0FFFFFFA},
    {36137, kCommand, 35156, 0x0FFFFFFA},  // Vue programme
    {33113, kCommand, 35158, 0x0FFFFFFA},  // Vue paramètres
    {0, kSeparator, 0, 0x0FFFF7FA},
    {12, kSubmenu, 35132, 0x0FFFF7FA},  // &Commentaires
    {13, kSubmenu, 35179, 0x0FFFFFFA},  // &Numéro des blocs
    {0, kSeparator, 0, 0x0FFFF7FE},
    {14, kSubmenu, 35085, 0x0FFFFFFA},  // &Grille
    {0, kEnd, 0, 0},
};
const MenuItem kItems12[] = {
    {32941, kCommand, 35109, 0x0FFFFFFF},  // &Tous
    {32940, kCommand, 35136, 0x0FFFFFFF},  // &Aucun
    {0, kEnd, 0, 0},
};
const MenuItem kItems13[] = {
    {33109, kCommand, 35109, 0x0FFFFFFF},  // &Tous
    {33110, kCommand, 35136, 0x0FFFFFFF},  // &Aucun
    {0, kEnd, 0, 0},
};
const MenuItem kItems14[] = {
    {32780, kCommand, 35008, 0x0FFFFFFF},  // &Afficher la grille
    {0, kEnd, 0, 0},
};
const MenuItem kItems16[] = {
    {42201, kCommand, 41915, 0x0FFFFFFF},  // Annuaire
    {0, kEnd, 0, 0},
};
const MenuItem kItems17[] = {
    {18, kSubmenu, 35097, 0x0FFFFFFF},  // &Aligner
    {19, kSubmenu, 35098, 0x0FFFFFFF},  // &Répartir
    {20, kSubmenu, 35090, 0x0FFFFFFF},  // &Ordre
    {0, kSeparator, 0, 0x0FFFFFFF},
    {32809, kCommand, 35032, 0x0FFFFFFF},  // &Grouper
    {32810, kCommand, 35033, 0x0FFFFFFF},  // D&issocier
    {0, kSeparator, 0, 0x0FFFFFFF},
    {42000, kCommand, 35207, 0x0FFFBBFF},  // Créer une MAC&RO\tCtrl+M
    {42002, kCommand, 35208, 0x0FFFBBFF},  // Affic&her la MACRO
    {42004, kCommand, 35209, 0x0FFFBBFF},  // &Sauvegarder la MACRO
    {0, kSeparator, 0, 0x0FFFBBFF},
    {32828, kCommand, 35058, 0x0FFFFFFF},  // Re&numéroter les fonctions
    {32907, kCommand, 35099, 0x0FFFFFFF},  // Renuméroter les &liens
    {0, kSeparator, 0, 0x0FFFFFFF},
    {21, kSubmenu, 35100, 0x0FFFFFFF},  // &Mode de câblage
    {0, kEnd, 0, 0},
};
const MenuItem kItems18[] = {
    {32799, kCommand, 35022, 0x0FFFFFFF},  // Aligner à &gauche
    {32800, kCommand, 35024, 0x0FFFFFFF},  // Aligner à &droite
    {32801, kCommand, 35025, 0x0FFFFFFF},  // Aligner en &haut
    {32802, kCommand, 35027, 0x0FFFFFFF},  // Aligner en &bas
    {32803, kCommand, 35023, 0x0FFFFFFF},  // Centrer les objets h&orizontalement
    {32804, kCommand, 35026, 0x0FFFFFFF},  // Centrer les objets &verticalement
    {0, kEnd, 0, 0},
};
const MenuItem kItems19[] = {
    {32805, kCommand, 35028, 0x0FFFFFFF},  // Répartir h&orizontalement
    {32806, kCommand, 35029, 0x0FFFFFFF},  // Répartir &verticalement
    {0, kEnd, 0, 0},
};
const MenuItem kItems20[] = {
    {32807, kCommand, 35030, 0x0FFFFFFF},  // Mettre au pre&mier plan
    {32808, kCommand, 35031, 0x0FFFFFFF},  // Mettre à l'&arrière plan
    {0, kEnd, 0, 0},
};
const MenuItem kItems21[] = {
    {32825, kCommand, 35059, 0x0FFFFFFF},  // &Texte
    {32826, kCommand, 35060, 0x0FFFFFFF},  // &Filaire
    {0, kEnd, 0, 0},
};
const MenuItem kItems22[] = {
    {32793, kCommand, 35014, 0x0FFFFFFF},  // &Ligne
    {32794, kCommand, 35015, 0x0FFFFFFF},  // &Rectangle
    {32795, kCommand, 35016, 0x0FFFFFFF},  // &Ellipse
    {32902, kCommand, 35126, 0x0FFFFFFF},  // &Texte
    {32912, kCommand, 35131, 0x0FFFFFFF},  // &Image
    {0, kSeparator, 0, 0x0FFFFFFF},
    {32913, kCommand, 35130, 0x0FFFFFFF},  // &Bordure
    {23, kSubmenu, 35107, 0x0FFFFFFF},  // E&paisseur
    {0, kEnd, 0, 0},
};
const MenuItem kItems23[] = {
    {32786, kCommand, 35017, 0x0FFFFFFF},  // Trait &simple
    {32787, kCommand, 35018, 0x0FFFFFFF},  // Trait &double
    {32788, kCommand, 35019, 0x0FFFFFFF},  // Trait &triple
    {0, kEnd, 0, 0},
};
const MenuItem kItems26[] = {
    {57650, kCommand, 35080, 0x0FFFFFFF},  // &Cascade
    {57651, kCommand, 35081, 0x0FFFFFFF},  // &Mosaïque
    {57649, kCommand, 35082, 0x0FFFFFFF},  // &Réorganiser les icônes
    {36140, kCommand, 35124, 0x0F0F010A},  // &Fractionner la vue
    {0, kEnd, 0, 0},
};
const MenuItem kItems27[] = {
    {57670, kCommand, 35083, 0x0FFFFFFF},  // &Aide
    {57664, kCommand, 35034, 0x0FFFFFFF},  // A &propos de vexa soft...
    {0, kEnd, 0, 0},
};
const MenuItem kItems28[] = {
    {32920, kCommand, 35133, 0x0FFFFFFA},  // &Choisir le type de contrôleur...
    {30, kSubmenu, 35111, 0x0FFFFFFB},  // &Configurer la connexion...
    {0, kSeparator, 0, 0x0FFFFFFB},
    {32843, kCommand, 35145, 0x0FFFFFFB},  // &Lire dans le contrôleur
    {32844, kCommand, 40032, 0x0FFFFFFB},  // Lire les Datalogs dans le contrôleur
    {32842, kCommand, 35146, 0x0FFFFFFA},  // &Ecrire vers le contrôleur
    {32928, kCommand, 35064, 0x0FFFFFFA},  // Com&parer les données du contrôleur avec le programme
    {33064, kCommand, 35065, 0x0FFFFFFB},  // E&ffacer le contenu du contrôleur
    {32837, kCommand, 35066, 0x0FFFFFFB},  // Dia&gnostic du contrôleur
    {32916, kCommand, 35143, 0x0FFFFFFA},  // &Vérifier le programme
    {0, kSeparator, 0, 0x0FFFFFFB},
    {32926, kCommand, 35144, 0x0FFBFFFF},  // Marche du contrôleur avec RA&Z des valeurs sauvegardées
    {33122, kCommand, 35192, 0x0FFFFFFF},  // Marche du contrôleur sans &RAZ
    {32927, kCommand, 35147, 0x0FFBFFFF},  // Arrêt &du contrôleur
    {0, kSeparator, 0, 0x0FFFFFFF},
    {32921, kCommand, 35134, 0x0FFFFFFB},  // L&ire/Ecrire date et heure
    {0, kSeparator, 0, 0x0FFFFFFB},
    {29, kSubmenu, 36092, 0x0FFFFFFB},  // Li&ste des fonctions métiers
    {0, kSeparator, 0, 0x0FFFFFFB},
    {32922, kCommand, 35135, 0x0FFFFFFB},  // &Mettre à jour le logiciel et la langue du contrôleur
    {7, kSubmenu, 35125, 0x0FFFFFFF},  // Co&ntrôle distant de la face avant
    {0, kEnd, 0, 0},
};
const MenuItem kItems29[] = {
    {32841, kCommand, 35072, 0x0FFFFFFF},  // Dans le &contrôleur...
    {32838, kCommand, 35073, 0x0FFFFFFF},  // Dans l'&application vexa soft...
    {0, kEnd, 0, 0},
};
const MenuItem kItems30[] = {
    {32847, kCommand, 35067, 0x0FFFFFFF},  // USB
    {32848, kCommand, 35087, 0x0FFFFFFF},  // Ethernet
    {0, kEnd, 0, 0},
};
const MenuItem kItems31[] = {
    {32898, kCommand, 41755, 0x0FFFFFFF},  // &Application
    {42011, kCommand, 41756, 0x0FFFFFFF},  // &Macro
    {0, kEnd, 0, 0},
};

const SubmenuEntry kDirectory[] = {
    {0, kItems0},
    {1, kItems1},
    {2, kItems2},
    {7, kItems7},
    {10, kItems10},
    {11, kItems11},
    {12, kItems12},
    {13, kItems13},
    {14, kItems14},
    {16, kItems16},
    {17, kItems17},
    {18, kItems18},
    {19, kItems19},
    {20, kItems20},
    {21, kItems21},
    {22, kItems22},
    {23, kItems23},
    {26, kItems26},
    {27, kItems27},
    {28, kItems28},
    {29, kItems29},
    {30, kItems30},
    {31, kItems31},
};
static_assert(std::size(kDirectory) == 23);

// Captions of the context menus, taken from the menu bar's texts; the
// parameter-window and forcing commands have texts of their own, since the
// bar has no item of theirs.
constexpr std::uint32_t kSep = 0;
constexpr std::uint32_t kTextParameterWindow = 61070;
constexpr std::uint32_t kTextForceOnce = 61071;
constexpr std::uint32_t kTextForceHold = 61072;
constexpr std::uint32_t kTextRelease = 61073;
constexpr std::uint32_t kTextReleaseAll = 61074;
const ContextItem kErase = {57632, 35045, 0};
const ContextItem kCopy = {57634, 35043, 0};
const ContextItem kCut = {57635, 35042, 0};
const ContextItem kPaste = {57637, 35044, 0};
const ContextItem kSelectAll = {57642, 35046, 0};
const ContextItem kFind = {57636, 35047, 0};
const ContextItem kFindElement = {33086, 35177, 0};
const ContextItem kCreateMacro = {42000, 35207, 0};
const ContextItem kShowMacro = {42002, 35208, 0};
const ContextItem kSaveMacro = {42004, 35209, 0};
const ContextItem kGroup = {32809, 35032, 0};
const ContextItem kUngroup = {32810, 35033, 0};
const ContextItem kParameters = {32834, kTextParameterWindow, 0};
const ContextItem kForceOnce = {32890, kTextForceOnce, 0};
const ContextItem kForceHold = {32891, kTextForceHold, 0};
const ContextItem kRelease = {32892, kTextRelease, 0};
const ContextItem kReleaseAll = {32893, kTextReleaseAll, 0};
const ContextItem kSeparatorItem = {0, kSep, 0};
constexpr ContextItem Borrow(std::uint32_t code, std::uint32_t mask = 0) { return {0, code, mask}; }

const ContextItem kType2[] = {kErase};
const ContextItem kType4[] = {{32786, 35017, 0}, {32787, 35018, 0}, {32788, 35019, 0}};
const ContextItem kType5[] = {kParameters, kSeparatorItem, kCreateMacro, kShowMacro, kSaveMacro, kSeparatorItem,
                              kCopy, kCut, kErase, kSeparatorItem, Borrow(10), kUngroup};
const ContextItem kType6[] = {kPaste, kSeparatorItem, kSelectAll, kSeparatorItem, kFind, kSeparatorItem,
                              Borrow(1), Borrow(3), Borrow(9)};
const ContextItem kType7[] = {kCreateMacro, kSaveMacro, kSeparatorItem, kPaste, kSeparatorItem, kSelectAll,
                              kSeparatorItem, kFind, kFindElement, {0, kSep, 0x10}, Borrow(1, 0x10),
                              Borrow(3, 0x10), Borrow(9, 0x10)};
const ContextItem kType8[] = {kCreateMacro, kSaveMacro, kSeparatorItem, kCopy, kCut, kErase, kSeparatorItem,
                              Borrow(11), Borrow(12), kGroup, kUngroup};
const ContextItem kType13[] = {kParameters, kSeparatorItem, kForceOnce, kForceHold, kRelease, kReleaseAll};
const ContextItem kType14[] = {kForceOnce, kForceHold, kRelease, kReleaseAll};
const ContextItem kType15[] = {kFind, kSeparatorItem, kReleaseAll};

const BorrowedSubmenu kBorrowed[] = {
    {1, 35096, 35100},
    {3, 35084, 35085},
    {9, 35104, 35105},
    {10, 35096, 35090},
    {11, 35096, 35097},
    {12, 35096, 35098},
};

}  // namespace

std::span<const MenuItem> TopLevelRows()
{
    return kTopRows;
}

std::span<const SubmenuEntry> SubmenuDirectory()
{
    return kDirectory;
}

const MenuItem* FindSubmenu(std::uint32_t key)
{
    const MenuItem* found = nullptr;
    for (const SubmenuEntry& entry : kDirectory)
        if (entry.key == key)
            found = entry.items;
    return found;
}

std::span<const ContextItem> ContextItems(int objectType)
{
    switch (objectType) {
    case 2: return kType2;
    case 4: return kType4;
    case 5: return kType5;
    case 6: return kType6;
    case 7: return kType7;
    case 8: return kType8;
    case 13: return kType13;
    case 14: return kType14;
    case 15: return kType15;
    default: return {};
    }
}

const BorrowedSubmenu* FindBorrowedSubmenu(std::uint32_t code)
{
    for (const BorrowedSubmenu& borrowed : kBorrowed)
        if (borrowed.code == code)
            return &borrowed;
    return nullptr;
}

}  // namespace menus
