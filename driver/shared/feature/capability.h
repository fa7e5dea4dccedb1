/* Capability fields of the feature set: the rules that turn the pairs of
 * section "FeatureSetting" into the 127 fields of FEATURECAPS. */
#pragma once
#include "feature/featureset.h"

/* How a key's value becomes its field (see the key table in capability.cpp). */
enum {
    CAPRULE_ENABLE = 1,   /* 1 for "Enable", else 0 */
    CAPRULE_DISABLE,      /* 0 for "Disable", else 1 */
    CAPRULE_DRIVER,       /* 1 for "Driver", else 0 */
    CAPRULE_TYPE,         /* TYPEn (n 1..255, no leading zero) gives n, else 1 */
    CAPRULE_LINKAPI,      /* 1 for "LinkAPI", else 0 */
    CAPRULE_4BIND,        /* 1 for "4Bind", else 0 */
    CAPRULE_SOFTOVERLAY,  /* 1 for "SoftOverlay", else 0 */
    CAPRULE_SEPARATEPAGE, /* two fields: Disable 0/0, Driver 1/1, other 1/0 */
    CAPRULE_OHPOP,        /* copy of OHP_Interleave, then Enable 1, Disable 0 */
    CAPRULE_COLORADJUST,  /* two fields: offered, dialog type */
    CAPRULE_SMOOTHING,    /* Enable 1; Enable_JALocale in the user-interface build */
    CAPRULE_HFNUMBER,     /* two fields: HeaderFooter 1/0, Number 0/1, other 0/0 */
    CAPRULE_VTPJLVER,     /* a number greater than 0, else 0 */
    CAPRULE_LVEDITLINES   /* the leading number clamped to 20..256 */
};

typedef struct tagFEATURECAPKEY {
    LPCSTR pszKey;
    BYTE nRule;
    BYTE nField;  /* index of the (first) field the key fills */
} FEATURECAPKEY;

/* The key table in reading order; a key may stand twice ("UserAuthentication"). */
extern const FEATURECAPKEY g_FeatureCapKeys[];
extern const int g_nFeatureCapKeys;

/* Sets every capability field to its value for an absent key. */
void InitFeatureCaps(FEATURECAPS *pCaps);

/* Applies one "FeatureSetting" pair.  bUiRules selects the rules of the
 * user-interface module ("Enable_JALocale" of "Smoothing"), nLocaleCountry
 * is the country code of the user's default locale used by that rule.
 * A key outside the table changes nothing. */
void ApplyFeatureCap(FEATURECAPS *pCaps, LPCSTR pszKey, LPCSTR pszValue, BOOL bUiRules, LONG nLocaleCountry);


/* Field i of the capability block (0 for an index outside 0..126). */
LONG GetFeatureCap(const FEATURECAPS *pCaps, int nField);
