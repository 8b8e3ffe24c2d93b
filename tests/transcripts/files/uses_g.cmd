g(a);
del
  nothing;
