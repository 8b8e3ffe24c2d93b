f = a.b + c;
:dot f "inside.dot";
:dot f "../outside.dot";
:dot f "/tmp/boolcalc-outside-scratch.dot";
:save "inside.bcs";
:save "../outside.bcs";
:blif "/tmp/boolcalc-outside-scratch.blif" f;
:load "/tmp/boolcalc-outside-scratch.bcs";
