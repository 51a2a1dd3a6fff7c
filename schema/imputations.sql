-- The accounts of the outside accounting system. That system fills the
-- table; the back office only reads its accounts of type "D".
CREATE TABLE YRUBROS (
  Tpcod CHAR(1) NOT NULL,
  Rubcod CHAR(9) NOT NULL,
  Rubtipo CHAR(1),
  Rubdsc CHAR(30),
  PRIMARY KEY (Tpcod, Rubcod)
);
