// The element names of traces and scenarios, and the names of the traced
// commands. Data tables only: writers name elements by keyword id, readers
// compare node names with the same table.
#include "instru/InstruKeywords.h"

#include <array>
#include <span>

namespace {

// Keyword ids 1 to 429, in order (index 0 is id 1).
constexpr std::array<const char*, kInstruKeywordCount> kKeywords = {
    "OSTRANE", "HEADER", "VIR_OSTRANE", "LOGS",
    "Log", "COMMANDE", "BLOC_DC", "Num",
    "Nom", "DATA_IN", "DATA_OUT", "DATA_CIBLE",
    "Bit", "ValBit", "Mot", "ValMot",
    "Param", "ValParam", "IS42", "CONFIGURATION",
    "NomFich", "NomProg", "NomProj", "VersProj",
    "RelProj", "Code8Base", "Compat", "VersHdProd",
    "IdceHdProd", "RelHdProd", "VersBootProd", "IdceBootProd",
    "RelBootProd", "VersBootLoadProd", "IdceBootLoadProd", "RelBootLoadProd",
    "VersFWProd", "IdceFWProd", "RelFWProd", "ModFonc",
    "LockIHM", "PwdPar", "PwdMacro", "Cycle",
    "Chien_gde_on", "PwmFreq", "Filter", "TypeEAna",
    "TypeEAnaExt1", "TypeEAnaExt2", "FmtDate", "TailleProg",
    "TailleInit", "TailleParam", "TailleBitProg", "TailleMotProg",
    "TailleBitInt", "TailleMotInt", "ChkUser", "ValBin",
    "GammeProd", "TypeXCS1", "DescHD1Ext1", "Code8XCS1",
    "VersHdXCS1", "IdceHdXCS1", "RelHdXCS1", "VersBootXCS1",
    "IdceBootXCS1", "RelBootXCS1", "VersBootLoadXCS1", "IdceBootLoadXCS1",
    "RelBootLoadXCS1", "VersFWXCS1", "IdceFWXCS1", "RelFWXCS1",
    "InitXTCS1", "DescHD2Ext1", "DescHD3Ext1", "DescHD4Ext1",
    "DescHD5Ext1", "DescHD6Ext1", "DescHD7Ext1", "DescHD8Ext1",
    "DescHD9Ext1", "DescHD10Ext1", "DescHD11Ext1", "DescHD12Ext1",
    "RUFTCext1", "RUFTampon", "TypeXCS2", "DescHD1Ext2",
    "Code8XCS2", "VersHdXCS2", "IdceHdXCS2", "RelHdXCS2",
    "VersBootXCS2", "IdceBootXCS2", "RelBootXCS2", "VersBootLoadXCS2",
    "IdceBootLoadXCS2", "RelBootLoadXCS2", "VersFWXCS2", "IdceFWXCS2",
    "RelFWXCS2", "InitXTCS2", "DescHD2Ext2", "DescHD3Ext2",
    "DescHD4Ext2", "DescHD5Ext2", "DescHD6Ext2", "DescHD7Ext2",
    "DescHD8Ext2", "DescHD9Ext2", "DescHD10Ext2", "DescHD11Ext2",
    "DescHD12Ext2", "RUFTCext2", "VideoInv", "EcoEnergie",
    "TypeCF", "VersBootCF", "IdceBootCF", "RelBootCF",
    "VersBootLoadCF", "IdceBootLoadCF", "RelBootLoadCF", "VersFWCF",
    "IdceFWCF", "RelFWCF", "VersHdCF", "IdceHdCF",
    "RelHdCF", "TypeEBasePF", "TypeEBasePf", "TypeEExt1PF",
    "TypeEExt1Pf", "TypeEExt2PF", "TypeEExt2Pf", "TypeSBasePF",
    "TypeSBasePf", "TypeSExt1PF", "TypeSExt1Pf", "TypeSExt2PF",
    "TypeSExt2Pf", "MdbsActif", "MdbsSpd", "MdbsStopBit",
    "MdbsParite", "MdbsMode", "ChkTable", "MdbsID",
    "ParamCarteFille", "InfoReseau", "BufRUF", "TabIS185Pwd",
    "NBEssaisPwd", "TempoPwd", "StartTimePwd", "Init",
    "Prog", "PARAM", "NbDataDes", "DATADES",
    "Type", "Dplct", "Val", "BIN_K7",
    "NbData", "Data", "FONC_MET", "NbFct",
    "METIER", "NumGene", "BinMqt", "Bin",
    "DepFBDSvt", "Vers", "Rel", "HEURE_DATE",
    "HORLOGE", "Sec", "Min", "Hr",
    "Jr", "Day", "Mois", "An",
    "HEURE_ETE", "NbMin", "Chgt", "MoisEte",
    "DateEte", "MoisHvs", "DateHvs", "Derive",
    "IS41", "InfoExt", "TableGAppli", "G_APPLI",
    "FONCTION", "Id_IHM", "Nb_e", "Nb_s",
    "Nb_p", "Nb_ps", "E_FCT", "S_FCT",
    "PS_FCT", "P_FCT", "ViDep", "BLOCS_AMONTS",
    "NbBlocs", "TYPE_LIEN", "TypeLien", "TypeCoupure",
    "Rang_gene", "Terminal", "Verif_sfc", "Comp_traite",
    "Valid_gene", "TypeDirective", "Precis", "Id_s",
    "E_CNX", "Gene", "Verif", "S_CNX",
    "Etat", "PS_CNX", "GenOk", "SfcOk",
    "DplctVol", "DplctRem", "P_CNX", "ValInit",
    "ValCur", "DES_K7", "NomK7", "RefCtlg",
    "VersHard", "IdceHard", "RelHard", "VersBoot",
    "IdceBoot", "RelBoot", "VersBootLoad", "IdceBootLoad",
    "RelBootLoad", "VersFW", "IdceFW", "RelFW",
    "TypeFille", "VersHardFille", "IdceHardFille", "RelHardFille",
    "VersBootFille", "IdceBootFille", "RelBootFille", "VersBootLoadFille",
    "IdceBootLoadFille", "RelBootLoadFille", "VersFWFille", "IdceFWFille",
    "RelFWFille", "ParticulariteFille", "TabEK7", "DES_ES",
    "TabSK7", "NbTypes", "NomType", "DES_MEM_K7",
    "TailleZoneParam", "VolAdrZoneParam", "TailleZoneVarIntBit", "VolAdrZoneVarIntBit",
    "TailleZoneVarIntMot", "VolAdrZoneVarIntMot", "TailleZoneVarProgBit", "VolAdrZoneVarProgBit",
    "TailleZoneVarProgMot", "VolAdrZoneVarProgMot", "TailleZoneProg", "TailleZoneInit",
    "TaillePageFlash", "Endian", "NbSlots", "DES_TEMPS_K7",
    "IncrementCycleBaseK7", "RatioMinCycle", "RatioMaxCycle", "RatioDefCycle",
    "TpsNonDispoApp", "CategPerfK7", "DES_X_K5", "NomX",
    "NumX", "TypeX", "NB_BOUCLE_COMP", "FichFWBase",
    "FichFWExt1", "FichFWExt2", "FWR_FILE", "TypeDevice",
    "PK5_FILE", "PortComm", "DEST_CHARGEUR", "Tps100Ms",
    "PARAMETRE", "Forcage", "Pause", "NomFichier",
    "Options", "bConnexionRapide", "DetectDefBin", "NumConn",
    "FCTMET_DES_PARAM", "FCTMET_PARAM", "NomFctParam", "ValFctParam",
    "FCTMET_PARAM_SORTI", "NomFctParamSorti", "ValFctParamSorti", "e_cnt",
    "VerrK5", "RAZ", "Commentaire", "Execute",
    "FollowBtld", "TailleFW", "TailleEcrite", "FIC_BINAIRE",
    "MESSAGE_DOC", "ZONE_CONTACT", "NbContact", "CONTACT",
    "CntName", "CntTel", "CntMail", "CntStatut",
    "ChkContact", "ZONE_MESSAGE", "idxMsg", "MESSAGE",
    "MsgType", "MsgFBD", "MsgIdSender", "MsgIdReply",
    "MsgDest", "MsgObjet", "MsgCorps", "ChkMsg",
    "SMTP_SERVER", "SmtpUrl", "SmtpAuth", "SmtpIdent",
    "SmtpPwd", "SmtpIdContact", "SmtpTo", "ChkSmtp",
    "lblLabel", "lblInit", "lblUnite", "lblDecimal",
    "lblDroit", "lblEvent", "LABEL_EVENT", "lblLog",
    "lblXBINCOM0", "lblXBINCOM1", "lblXBINCOM2", "lblXBINCOM3",
    "lblXBOUTCOM0", "lblXBOUTCOM1", "lblXBOUTCOM2", "lblXBOUTCOM3",
    "lblXWINCOM0", "lblXWINCOM1", "lblXWINCOM2", "lblXWINCOM3",
    "lblXWOUTCOM0", "lblXWOUTCOM1", "lblXWOUTCOM2", "lblXWOUTCOM3",
    "lblChk", "lblEventEvent", "lblEventData1", "lblEventData2",
    "ZONE_LABEL", "LABEL", "Pos_Extension", "FTP_SERVEUR",
    "FtpP_Host", "FtpId", "FtpPwd", "FtpAcc",
    "FtpTimeout", "FtpMode", "FtpPort", "FtpSSL",
    "FtpChk", "DTLG_SERVEUR", "DtlgNomFich", "DtlgIs1_8",
    "DtlgIs9_16", "DtlgIs17_24", "DtlPeriode", "DtlgColSep",
    "DtlgDecSep", "DtlgChk", "CommEthLabel", "CommEthIP",
    "TailleIn", "TailleOut", "AdrDep", "ProgBar",
    "PROG_CARTE_FILLE", "CliModbus", "CliCliID", "CliServID",
    "CliAddr", "CliQte", "CliCode", "MODBUS_MAP_CLIENTS",
    "ServModbus", "ServId", "ServLbl", "ServIP",
    "MODBUS_MAP_SERVEURS",
};

// Command names by code (the index); an empty name means "no name".
constexpr const char* kCompilerCommands[] = {
    "COMPIL_ID",  // 0
    "COMPIL_INIT",  // 1
    "RUN_COMPIL_FBD",  // 2
    "RUN_ORDONNANCEMENT_MACRO_FBD",  // 3
    "RUN_ORDONNANCEMENT_FBD_AVEC_INSTANCE_MACRO_SANS_GENERER_BINAIRE",  // 4
    "RUN_SPEED_ORDONNANCEMENT_MACRO_FBD",  // 5
    "RUN_SPEED_ORDONNANCEMENT_FBD_AVEC_INSTANCE_MACRO_SANS_GENERER_BINAIRE",  // 6
    "RUN_GENERATION_BINAIRE_FBD_SANS_REORDONNANCEMENT",  // 7
};

// The position in the array is the command code, and the numbers at the line ends are only remarks
// that nothing checks. A name put in the middle would shift the later ones and give them wrong
// codes, so new names belong at the end. The length matters too: code 6 gives READ_ECRAN, while
// code 7 lies past the end and gives an empty name, although the compiler table has an entry at 7.
constexpr const char* kMonitoringCommands[] = {
    "MONITOR_ID",  // 0
    "MONITOR_INIT",  // 1
    "WRITE_PARAM",  // 2
    "READ_PARAM",  // 3
    "READ_DATA_PARAM",  // 4
    "READ_DATA_SANS_PARAM",  // 5
    "READ_ECRAN",  // 6
};

// With three entries this table answers codes 0 to 2. InstruCommandName turns higher codes into an
// empty name instead of reading past the array.
constexpr const char* kDecompilerCommands[] = {
    "DC45_IDENTIFICATION",  // 0
    "DC45_INITIALISATION",  // 1
    "DECOMPILATION",  // 2
};

// Two trace kinds read this table, so a change here shows in both. The empty strings at 12 and 68
// hold their places: without the one at 12, CHARGER_METIER would move from 13 to 12 and the later
// names would slip down with it. A code that falls on such a gap gives the same result as a code
// past the last entry, 71, so a caller cannot tell an unnamed code from one that is out of range.
constexpr const char* kLoaderOrders[] = {
    "IS46_ID",  // 0
    "ETAT",  // 1
    "IDENTITE_CIBLE",  // 2
    "EXISTE_PASSWD",  // 3
    "VERIF_PASSWD",  // 4
    "LIRE_ET_COMPARER",  // 5
    "LIRE_PROGRAMME",  // 6
    "COMPARER",  // 7
    "EFFACER_PROGRAMME",  // 8
    "ECRIRE_PROGRAMME",  // 9
    "LISTER_METIER",  // 10
    "VERSION_FONCTION_METIER",  // 11
    "",  // 12
    "CHARGER_METIER",  // 13
    "DEBUT_MONITORING",  // 14
    "FIN_MONITORING",  // 15
    "LIRE_PARAMS",  // 16
    "ECRIRE_PARAMS",  // 17
    "DC46_RUN_SIMU",  // 18
    "LIRE_DONNEES",  // 19
    "LIRE_DONNEES_MONITORING",  // 20
    "FORCAGE",  // 21
    "FORCE_BOUTON",  // 22
    "LIRE_ECRAN",  // 23
    "CHARGEMENT_FW_BASE",  // 24
    "INIT_ET_MARCHE",  // 25
    "INIT_RETOUR_SECT_ET_MARCHE",  // 26
    "IS49_MARCHE",  // 27
    "IS49_ARRET",  // 28
    "LIRE_HEURE",  // 29
    "ECRIRE_HEURE",  // 30
    "LIRE_MODEM",  // 31
    "ECRIRE_MODEM",  // 32
    "LIRE_CONF_PROG",  // 33
    "ECRIT_SIMU_TIME",  // 34
    "LIT_SIMU_TIME",  // 35
    "ECRIT_NBR_CYCLE_SIMU",  // 36
    "LIT_NBR_CYCLE_SIMU",  // 37
    "EFFACER_METIER",  // 38
    "VOIR_METIER",  // 39
    "EFFACER_SLOT",  // 40
    "VERIFIER_GAMME_PRODUIT",  // 41
    "MODIFIER_LANGUE",  // 42
    "TESTER_LANGUE",  // 43
    "DEBUT_SAISIE_QUORL",  // 44
    "FIN_SAISIE_QUORL",  // 45
    "STATUS",  // 46
    "LIRE_VIR_BOOT",  // 47
    "ECRIRE_HEURE_ETE",  // 48
    "ECRIRE_HEURE_DERIVE",  // 49
    "EFFACER_ALARMES_ORDRES",  // 50
    "SORTIR_QU2COM_DU_MODE_TRANSPARENT",  // 51
    "MODE_TRANSPARENT",  // 52
    "CALCUL_CHECKSUM",  // 53
    "EFFACER_ERREUR_QU2COM",  // 54
    "MESSAGE_ON",  // 55
    "MESSAGE_OFF",  // 56
    "DEBUT_CONNECTION",  // 57
    "FIN_CONNECTION",  // 58
    "GAMME_PRODUIT_K52",  // 59
    "CHARGEMENT_BOOTLOADER_BASE",  // 60
    "LIRE_VIR_BOOTLOADER",  // 61
    "ENREGISTRER_FICHIER",  // 62
    "CHARGEMENT_FW_FILLE",  // 63
    "CHARGEMENT_BOOTLOADER_FILLE",  // 64
    "CHARGEMENT_FW_EXTENSION",  // 65
    "IDENTITE_BOOT_EXTENSION_W3TN",  // 66
    "CHARGEMENT_FW_EXTENSION_W3TN_OLD",  // 67
    "",  // 68
    "LIRE_TABCONF",  // 69
    "ECRIRE_TABCONF",  // 70
    "KEEP_ALIVE",  // 71
};

// The gaps at 23 and 24 keep RUN_DIAGNOSTIC at 25 and CLOSE_SESSION_COMM at 26. Filling a gap
// changes no other code, whereas removing one would rename both commands after it.
constexpr const char* kUserCommands[] = {
    "CHARGER_FWR",  // 0
    "OPEN_PK5",  // 1
    "CLOSE_PROG",  // 2
    "COMPIL_PROG",  // 3
    "SET_COM",  // 4
    "CHARGER_PROG",  // 5
    "DECHARGER_PROG",  // 6
    "SAVE_PROG",  // 7
    "START_PROG",  // 8
    "STOP_PROG",  // 9
    "WAIT",  // 10
    "SET_PARAM",  // 11
    "SET_DATA",  // 12
    "START_RECORD",  // 13
    "STOP_RECORD",  // 14
    "PAUSE_RECORD",  // 15
    "CALL_FILE",  // 16
    "RECORD_OPTIONS",  // 17
    "TEST_CIBLE",  // 18
    "CHANGE_DEST",  // 19
    "MARCHE_CIBLE",  // 20
    "ARRET_CIBLE",  // 21
    "EFFACER_PROG",  // 22
    "",  // 23
    "",  // 24
    "RUN_DIAGNOSTIC",  // 25
    "CLOSE_SESSION_COMM",  // 26
};

// Picks the name table for a trace kind. The span takes its length from the array, so a table can
// grow without a change here, and the caller gets the bound it has to test together with the data.
// The arrays have static storage, so the view stays valid after the return. A new kind with names
// of its own needs both a table above and a case below, or it ends in the default branch.
std::span<const char* const> CommandTable(int kind)
{
    switch (kind) {
    case kTraceCompiler: return kCompilerCommands;
    case kTraceMonitoring: return kMonitoringCommands;
    case kTraceDecompiler: return kDecompilerCommands;
    // Both loader kinds lead to the same names on purpose: code 8 reads EFFACER_PROGRAMME under
    // either of them.
    case kTraceLoaderOrder:
    case kTraceLoaderCall: return kLoaderOrders;
    case kTraceUserCommand: return kUserCommands;
    // An unknown kind gets a span of size zero. No index is below zero, so the bounds test in
    // InstruCommandName rejects whatever code comes with it, and no separate error path is needed.
    default: return {};
    }
}

}  // namespace

// Gives the element name for a keyword id. Ids start at 1 while the array starts at 0, so id 1 is
// OSTRANE and id 5 is Log, taken from index 4. The result points to a string literal: it is not to
// be freed and stays valid for the whole run. Because the ids are plain positions, the table order
// and the id constants have to change together, or writers would put out wrong element names
// without any error.
const char* InstruKeyword(int id)
{
    // The range is tested before the subtraction. Id 0 would otherwise become -1 and, once cast to
    // size_t, a huge index. Ids below 1 or above kInstruKeywordCount yield an empty string, never
    // a null pointer, so the result can go straight into a std::string.
    if (id < 1 || id > kInstruKeywordCount)
        return "";
    // The array is sized by kInstruKeywordCount, not by its initialisers. Too many names stop the
    // build, but too few compile and leave null pointers at the end, which this line would return.
    // Count and list must therefore be changed in one step.
    return kKeywords[static_cast<size_t>(id - 1)];
}

const char* InstruCommandName(int kind, unsigned code)
{
    const auto table = CommandTable(kind);
    // Only the low byte of the code selects the name; higher bits are dropped. For the loader
    // kinds, code 261 is 256 + 5 and so gives LIRE_ET_COMPARER, the same as code 5.
    const unsigned index = code % 256;
    // The remainder can still be as high as 255, well beyond the tables, so this test is what
    // keeps the read inside the array.
    return index < table.size() ? table[index] : "";
}
