/*
 * Holds the one definition of the dictionary pointer shared program-wide.
 */
#include "qzovffnodedictionary.h"

QZOVffNodeDictionary *nodeDictionary = nullptr;
