#!/usr/bin/env node
// Banc du moteur d'échéances : chaque procédure de la table, pour chaque jour d'une année et
// chaque combinaison de réponses à ses questions (sans réponse comprise), sur une copie de travail ;
// en référence, autant d'additions de Date nues qu'il y a d'étapes datées. Affiche le temps par
// calcul et le rapport des deux. Usage : TZ=Europe/Paris node bench/quantieme-moteur.js [année]
'use strict';
const vm = require('vm');
const { charger } = require('../tests/js/charger.js');

const an = Number(process.argv[2]) || 2027;
const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js']);
const PROCEDURES = vm.runInContext('PROCEDURES', C);

// Toutes les réponses possibles : pour chaque question, chacune de ses options ou aucune.
function combinaisons(questions) {
  let liste = [{}];
  for (const q of questions || []) {
    const suite = [];
    for (const r of liste) {
      suite.push(r);
      for (const o of q.options) suite.push({ ...r, [q.id]: o.id });
    }
    liste = suite;
  }
  return liste;
}

const jours = [];
for (let d = new Date(an, 0, 1, 9, 0); d.getFullYear() === an; d.setDate(d.getDate() + 1)) jours.push(new Date(d));
const travaux = PROCEDURES.map((p) => ({ copie: C.Quantieme.copieProcedure(p), reponses: combinaisons(p.questions) }));

function tourMoteur() {
  let calculs = 0, etapes = 0;
  for (const { copie, reponses } of travaux) {
    for (const r of reponses) {
      for (const depart of jours) {
        C.Quantieme.calculerEcheances(copie, depart, { alsace: false, distanceMois: 0, reponses: r });
        calculs++;
        etapes += copie.etapes.length;
      }
    }
  }
  return { calculs, etapes };
}

function tourReference(etapes) {
  let somme = 0;
  const base = new Date(an, 0, 1, 9, 0);
  for (let i = 0; i < etapes; i++) {
    const d = new Date(base.getTime());
    d.setDate(d.getDate() + (i % 400));
    somme += d.getTime() & 1;
  }
  return somme;
}

function chrono(f) {
  const t0 = process.hrtime.bigint();
  const r = f();
  return { r, ms: Number(process.hrtime.bigint() - t0) / 1e6 };
}

tourMoteur();  // chauffe
const moteur = chrono(tourMoteur);
const { calculs, etapes } = moteur.r;
tourReference(etapes);
const reference = chrono(() => tourReference(etapes));

const us = (ms) => (ms * 1000 / calculs).toFixed(2);
console.log(`Dodevozez — moteur d'échéances, année ${an}`);
console.log(`procédures ${PROCEDURES.length}, étapes ${PROCEDURES.reduce((n, p) => n + p.etapes.length, 0)}, ` +
  `calculs ${calculs} (chaque jour, chaque jeu de réponses), étapes datées ${etapes}`);
console.log(`moteur     : ${moteur.ms.toFixed(1)} ms, ${us(moteur.ms)} µs par calcul`);
console.log(`référence  : ${reference.ms.toFixed(1)} ms, ${us(reference.ms)} µs par calcul (${etapes} additions de Date nues)`);
console.log(`rapport moteur / référence : ${(moteur.ms / reference.ms).toFixed(1)}`);
