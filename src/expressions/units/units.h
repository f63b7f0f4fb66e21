/* The units database and unit conversion.
 *
 * Units are read from the units file "QOR.units" (the process's current
 * directory first, else the directory named by the environment variable QOR)
 * on the first conversion of a run, and freed at the end of the run. The file
 * groups units into domains; every unit of a domain converts linearly to the
 * domain's base unit, and a base unit may carry a bridge to a unit of another
 * domain. Unit texts the file does not list are read as expressions of units
 * with SI prefixes and integer powers ("g/cm**3", "km/h").
 *
 * A value x in unit u1 becomes x * factor + offset in unit u2, with factor and
 * offset from GetConvFactFromU1toU2. Internal services with C linkage; none of
 * them is exported from the model library. */
#ifndef QOR_UNITS_H
#define QOR_UNITS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Limits of one unit line; a line or field over its limit is refused with a
 * message, never cut. */
#define QOR_UNITS_MAX_LINE 2047       /* characters of a unit line */
#define QOR_UNITS_MAX_NAME 63         /* unit, bridge and preferred names */
#define QOR_UNITS_MAX_CONVERSION 127  /* conversion texts */
#define QOR_UNITS_MAX_FIELDS 6

typedef struct QORUnitDomain QORUnitDomain;

typedef struct QORUnit {
  char *name;               /* case-sensitive, unique within its domain */
  QORUnitDomain *domain;
  char *conversion;         /* the conversion field as written, "" when none */
  double factor;            /* value in this unit * factor + offset = value */
  double offset;            /*   in the domain's base unit */
  int bracket;              /* 1 when the name was written in angle brackets */
  int base;                 /* 1 for the domain's base unit */
  struct QORUnit *preferred; /* resolved after reading, or NULL */
  char *preferredName;
  char *bridgeName;         /* base units only: a unit of another domain, or "" */
  double bridgeFactor;      /* value in the base unit * bridgeFactor + */
  double bridgeOffset;      /*   bridgeOffset = value in the bridge unit */
  struct QORUnit *next;
} QORUnit;

struct QORUnitDomain {
  char *name;          /* its header line after '#' */
  QORUnit *units;      /* in file order */
  QORUnit *bracketed;  /* the last unit written in angle brackets, or NULL */
  QORUnit *baseUnit;   /* the unit of the domain's first unit line, or NULL */
  QORUnitDomain *next;
};

typedef struct UnitsManager {
  char *directory;        /* "$QOR" */
  char *fileName;         /* "QOR.units" */
  QORUnitDomain *domains; /* in file order */
} UnitsManager;

/* Conversion. Each creates the database when it is missing. */

/* factor and offset from u1 to u2: 1, or 0 after a message. */
int GetConvFactFromU1toU2(const char *u1, const char *u2, double *factor, double *offset);
/* factor and offset from a unit or unit expression to its base (SI) value:
 * 1, or 0 after a message. */
int GetConvFact(const char *unit, double *factor, double *offset);
/* Factor of one token: a unit of the database, a prefixed unit or the product
 * of two such parts. 1 found, 0 not (no message). */
int GetConvFactForToken(const char *token, double *factor);
/* 1 when the texts are equal or one domain holds both names, else 0. */
int AreUnitsHomogeneous(const char *u1, const char *u2);

/* Lookups. GetUnit searches the domains in file order (manager NULL: the
 * process's database, created when missing); GetDomainUnit one domain. */
QORUnit *GetUnit(UnitsManager *manager, const char *name);
QORUnit *GetDomainUnit(QORUnitDomain *domain, const char *name);

/* The process's database, created and read on the first call of a run (the
 * directory is the one to try after the current directory, "$QOR"). A file
 * that cannot be read leaves an empty database for the rest of the run. */
UnitsManager *InitUnitsManager(const char *directory);
/* Reads the units file into the manager: 0, or -1 after a message. */
int ReadUnitsFile(UnitsManager *manager);
/* One unit line into the domain (baseLine 1 for the first line after a
 * domain header): 0 added, -1 refused. */
int ExtractUnitsFields(QORUnitDomain *domain, char *line, int baseLine);
/* Number of blank-separated fields of line; starts and ends (6 entries each)
 * receive the first and last character positions of up to 6 fields (an empty
 * field has end = start - 1), bracket 1 when the first field is written in
 * angle brackets (its positions then exclude them). 0 for "<>". */
int HowManyFields(const char *line, int *starts, int *ends, int *bracket);
/* A conversion text such as "*1e5", "/4", "+273.15" or "*1e-3+5": 0 for
 * factor 1 and offset 0, 1 for any other result, -1 after a message. */
int ExtractConvFact(const char *text, double *factor, double *offset);

/* Builders. GetUnitDomainPtr: a new domain with a copy of the name, NULL when
 * the allocation fails. AddDomain: appends it; -1 when that record or a
 * domain of that name is already there. GetUnitPtr: a new unit with copies of
 * the texts (NULL texts become ""), bridge factor 1 and offset 0; an
 * allocation failure ends the run. AddUnit: appends it and sets the domain's
 * base or bracketed unit from its flags; -1 when the name is already in the
 * domain (the unit is then the caller's). */
QORUnitDomain *GetUnitDomainPtr(const char *name);
int AddDomain(UnitsManager *manager, QORUnitDomain *domain);
QORUnit *GetUnitPtr(const char *name, const char *conversion, double factor, double offset,
                    int bracket, int base, const char *preferredName, const char *bridgeName,
                    double bridgeFactor, double bridgeOffset);
int AddUnit(QORUnitDomain *domain, QORUnit *unit);

/* Resolves the preferred-unit links of every domain / of one domain. */
void SetPreferredDomainLinks(UnitsManager *manager);
void SetPreferredUnitLinks(UnitsManager *manager, QORUnitDomain *domain);

/* Frees the process's database (the next conversion reads the file again);
 * a domain with its units; one unit. */
void FreeAllUnitStuff(void);
void FreeQORUnitDomain(QORUnitDomain *domain);
void FreeQORUnit(QORUnit *unit);

/* Token routines of unit expressions. GetNameTokens splits text at '*', '/',
 * '(' and ')' into new heap tokens, leaving out empty pieces, integer
 * constants and repeats; *count = their number (NULL for none). */
char **GetNameTokens(const char *text, int *count);
/* Position of the first character of text that is in delimiters, or the
 * text's length. */
int GetFirstDelimiterPosition(const char *text, const char *delimiters);
/* 1 for digits with an optional leading sign. */
int IsIntegerConstant(const char *text);
/* 1 when token is one of the count tokens. */
int AlreadyThere(const char *token, char **tokens, int count);
/* 1 when the token is made of letters only (and not empty). */
int CheckTokenIsAlphabetic(const char *token);
void FreeTokenStorage(char **tokens, int count);

/* Operations nothing in the model calls. */
/* The preferred name of the unit of that name, or name when no unit has it. */
const char *GetPreferredUnitName(UnitsManager *manager, const char *name);
/* The unit's conversion text, or "*1" when it has none. */
const char *GetConversionString(const QORUnit *unit);
/* Number of characters before the first '*', '/', '+', the end of text, or a
 * '-' neither followed by '>' nor preceded by 'e'; also written to *length. */
int GetNextToken(const char *text, int *length);
/* pattern = prefix "#" suffix. When text begins with prefix and holds suffix
 * after it (an empty suffix standing for the end of text), out (which must
 * hold strlen(text) + 1 bytes) receives the text between the prefix and the
 * last occurrence of the suffix, and the result is 1; otherwise 0. */
int ExtractSeedFromExpression(const char *text, const char *pattern, char *out);

#ifdef __cplusplus
}
#endif
#endif
