#pragma once

class CPersistentStore;

// A double of a level record. Positions, angles and factors feed matrices,
// so a non-finite one is damage: the storage error.
double AS_ReadFiniteDouble(CPersistentStore& store);
