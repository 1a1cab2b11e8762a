// solut.cpp: scene "solut" — not drawn yet.
#include "scenes/solut.h"

void solut_init() {}
void solut(float) {}
void solut_free() {}
