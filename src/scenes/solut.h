// solut.h: scene "solut" (build, draw at progress t in [0, 1], release).
#pragma once

void solut_init();
void solut(float t);
void solut_free();
