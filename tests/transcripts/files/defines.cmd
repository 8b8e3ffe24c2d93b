f(x) := x and c;
v := a or b;
