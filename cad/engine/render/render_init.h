// Installs the renderer's routines in the view record's service table, so that the database's
// own drawings (the colour sample) draw through the renderer. Called once at start-up.
#pragma once

void InitRenderer();
